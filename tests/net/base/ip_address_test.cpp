#include "net/base/ip_address.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include "net/base/ip_endpoint.h"
#include "net/base/ip_pattern.h"

namespace net {
namespace {

TEST(IPAddress, ReadsEveryFormOfLiteral) {
  const std::pair<const char*, const char*> cases[] = {{"192.168.1.1", "192.168.1.1"},
                                                       {"192.168.1.1.", "192.168.1.1"},
                                                       {"1.2.65535", "1.2.255.255"},
                                                       {"0300.0250.01.01", "192.168.1.1"},
                                                       {"127.1", "127.0.0.1"},
                                                       {"0x7f000001", "127.0.0.1"},
                                                       {"0", "0.0.0.0"},
                                                       {"::", "::"},
                                                       {"::1", "::1"},
                                                       {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
                                                       {"FE80::a:0", "fe80::a:0"},
                                                       {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
                                                       {"1:2:3:4:5:6:0.7.0.8", "1:2:3:4:5:6:7:8"}};
  for (const auto& [literal, text] : cases) {
    EXPECT_EQ(IPAddress::FromIPLiteral(literal).ToString(), text) << literal;
  }
}

TEST(IPAddress, KeepsItsValueWhenTheTextIsNoLiteral) {
  IPAddress address = IPAddress::FromIPLiteral("10.0.0.1");
  for (const char* text : {"",
                           ".",
                           "192..1.1",
                           "1.2.3.4..",
                           "1.2.3.4.5",
                           "256.1.1.1",
                           "1.2.3.256",
                           "4294967296",
                           "08",
                           "1x2",
                           "cafe",
                           "-1",
                           " 1",
                           ":",
                           ":::",
                           "1::2::3",
                           ":1::",
                           "1:2:3:4:5:6:7",
                           "1:2:3:4:5:6:7:8::",
                           "00001::",
                           "1.2.3.4::",
                           "::g",
                           "fe80::1%eth0"}) {
    EXPECT_FALSE(address.AssignFromIPLiteral(text)) << text;
  }
  EXPECT_EQ(address.ToString(), "10.0.0.1");
}

TEST(IPEndPoint, ConvertsToAndFromSocketAddressesThatAreLongEnough) {
  sockaddr_storage storage;
  auto* const address = reinterpret_cast<sockaddr*>(&storage);
  socklen_t length = sizeof storage;
  EXPECT_FALSE(IPEndPoint().ToSockAddr(address, &length));

  for (const char* literal : {"1.2.3.4", "2001:db8::1"}) {
    const IPEndPoint endpoint(IPAddress::FromIPLiteral(literal), 0x1234);
    length = sizeof storage;
    ASSERT_TRUE(endpoint.ToSockAddr(address, &length));
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(address)->sin_port, htons(0x1234));

    socklen_t too_short = length - 1;
    IPEndPoint copy;
    EXPECT_FALSE(endpoint.ToSockAddr(address, &too_short));
    EXPECT_FALSE(copy.FromSockAddr(address, too_short));
    EXPECT_TRUE(copy.FromSockAddr(address, length));
    EXPECT_EQ(copy, endpoint);
  }
}

TEST(IPPattern, MatchesComponentByComponent) {
  const struct {
    const char* pattern;
    const char* hit;
    const char* miss;
  } cases[] = {{"172.[16-31].*.*", "172.31.255.0", "172.32.0.1"},
               {" 10 .[1, 5--7].*.[9-3,200]", "10.6.0.200", "10.6.0.5"},
               {"fe80:*:*:*:*:*:*:*", "fe80::1", "254.128.0.1"},
               {"0x1:0:0:0:0:0:0:[a-100]", "1::ff", "1::101"}};
  for (const auto& [text, hit, miss] : cases) {
    IPPattern pattern;
    ASSERT_TRUE(pattern.ParsePattern(text)) << text;
    EXPECT_TRUE(pattern.Match(IPAddress::FromIPLiteral(hit))) << text;
    EXPECT_FALSE(pattern.Match(IPAddress::FromIPLiteral(miss))) << text;
  }
  for (const char* text : {"", "*.*.*", "*.*..*", "*.*.*.[]", "*.*.*.[", "*.*.*.[1,]",
                           "*.*.*.[1-2-3]", "*.*.*.256", "*:*:*:*:*:*:*:10000"}) {
    IPPattern pattern;
    EXPECT_FALSE(pattern.ParsePattern(text)) << text;
    EXPECT_FALSE(pattern.Match(IPAddress::FromIPLiteral("1.1.1.1"))) << text;
  }
}

}  // namespace
}  // namespace net
