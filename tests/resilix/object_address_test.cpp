/*
 * Fixes the exact text of the addresses made from upload tickets, settings and resource URLs. No
 * server takes part: tickets are filled by hand with awkward names, and the results are compared
 * as text, or with a pattern where the current time is part of them.
 */
#include "resilix/object_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resilix/resource_url.h"

namespace qz_resilix {
namespace {

using testing::MatchesRegex;

UploadTicket Ticket(std::string bucket, std::string object) {
  UploadTicket ticket;
  ticket.bucket = std::move(bucket);
  ticket.object = std::move(object);
  return ticket;
}

TEST(ObjectAddress, NamesFromTheServerStayInTheirPlace) {
  // A slash in the bucket is escaped, so the bucket stays one path segment, while the slashes of
  // the object remain. Escaped braces cannot be taken for a placeholder.
  const UploadTicket ticket = Ticket("b/{object}", "logs/a b?x=1#\r\n");
  EXPECT_EQ(BlockUploadUrl("http://up/", ticket),
            "http://up/b%2F%7Bobject%7D/logs/a%20b%3Fx%3D1%23%0D%0A?version=1.0");
  // Escaping the context keeps its "&offset=9" from becoming a parameter of the request.
  EXPECT_EQ(UploadContextUrl("http://up", Ticket("b", "o"), "c&offset=9"),
            "http://up/b/o?uploadContext&context=c%26offset%3D9&version=1.0");

  // Dots are refused only when they make up a whole segment, so "..b" and "c." are allowed.
  EXPECT_TRUE(Ticket("b", "a/..b/c.").IsUsable());
  for (const UploadTicket& unusable : {Ticket("", "o"), Ticket("b", ""), Ticket("..", "o"),
                                       Ticket("b", "."), Ticket("b", "a/../../o")}) {
    EXPECT_FALSE(unusable.IsUsable()) << unusable.bucket << " " << unusable.object;
  }
}

TEST(ObjectAddress, HttpsIsNeverGivenUp) {
  // The flag chooses a scheme where there is none and can raise http to https, but false does not
  // lower an address that already has https.
  EXPECT_EQ(WithScheme("up:80", false), "http://up:80");
  EXPECT_EQ(WithScheme("http://up", true), "https://up");
  EXPECT_EQ(WithScheme("https://up", false), "https://up");
}

TEST(ObjectAddress, AFilesAddressComesFromItsTicketOrElseFromThePattern) {
  UploadTicket ticket = Ticket("b", "o");
  // The creation time differs from run to run, so the pattern accepts ten digits. It must match
  // the whole text, which also proves that no survival time is added while none is set.
  EXPECT_THAT(UploadedFileUrl(ticket, "{bucket}.cdn/{object}", false),
              MatchesRegex(R"(http://b\.cdn/o\?createTime=[0-9]{10})"));
  EXPECT_THAT(UploadedFileUrl(ticket, "", true), MatchesRegex(R"(https://\?createTime=[0-9]{10})"));
  // An address in the ticket wins over the pattern and keeps its http despite the flag. It already
  // has a query, so more is added with "&".
  ticket.url = "http://given/o?k=v";
  ticket.survival_time = 60;
  EXPECT_THAT(UploadedFileUrl(ticket, "unused", true),
              MatchesRegex(R"(http://given/o\?k=v&createTime=[0-9]{10}&survivalTime=60)"));
}

TEST(ResourceUrl, AddsTheQueryOfAPreviewAndAcceleratesListedHosts) {
  using Kind = FCSResourceKind;
  // Preview parameters go before the fragment and join an existing query with "&". An accelerated
  // address applies only to the listed host "slow" and uses https. For the pattern, the path
  // splits at its first slash: b/x/o gives bucket b and object x/o. A bucket "me@x" would put user
  // information before the host, so that address stays as it is.
  const struct {
    const char* accelerate_address;
    const char* url;
    Kind kind;
    const char* expected;
  } cases[] = {
      {"", "http://slow/b/o", Kind::kImageThumbnail, "http://slow/b/o?imageView&thumbnail=4x3"},
      {"", "http://slow/b/o?t=1#f", Kind::kVideoCover,
       "http://slow/b/o?t=1&vframe&offset=0&resize=4x3&type=png#f"},
      {"", "http://slow/b/o", Kind{7}, "http://slow/b/o"},
      {"fast/", "http://slow/b/o?t=1", Kind::kSource, "https://fast/b/o?t=1"},
      {"{bucket}.fast/{object}", "http://slow/b/x/o", Kind::kImageThumbnail,
       "https://b.fast/x/o?imageView&thumbnail=4x3"},
      {"fast", "http://other/b/o", Kind::kSource, "http://other/b/o"},
      {"{bucket}.fast/{object}", "http://slow/me@x/o", Kind::kSource, "http://slow/me@x/o"},
  };
  for (const auto& [accelerate_address, url, kind, expected] : cases) {
    FCSInitSettings settings;
    settings.accelerate_hosts = {"slow"};
    settings.accelerate_address = accelerate_address;
    EXPECT_EQ(ResourceUrl(settings, url, kind, {4, 3}), expected);
  }
}

}  // namespace
}  // namespace qz_resilix
