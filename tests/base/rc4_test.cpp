/*
 * Encrypts a nine-byte text in two calls, split at each point from 0 to 9, and expects the same
 * bytes every time: the key stream has to continue in the state between calls, and an empty call
 * must not advance it.
 */
#include "base/rc4.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Rc4Test, GivesTheKnownAnswerInAnySplit) {
  const unsigned char key[] = {'K', 'e', 'y'};
  for (int split = 0; split <= 9; ++split) {
    unsigned char text[] = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    RC4::State state;
    RC4::Init(&state, key, sizeof key);
    RC4::Crypt(&state, text, split);
    RC4::Crypt(&state, text + split, 9 - split);
    EXPECT_THAT(text, testing::ElementsAre(0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3));
  }
}

}  // namespace
}  // namespace base
