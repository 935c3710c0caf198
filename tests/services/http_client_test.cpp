// The game's own HTTP client: reading answers as servers send them, and the errors for
// what is not an answer. The live path (connect, send, read) runs in the uploader and
// remote configuration tests against the loopback collector.
#include <gtest/gtest.h>

#include "engine/platform/http_client.h"

namespace {

struct AnswerCase {
  const char* raw;
  int status;  // 0: refused
  const char* body;
};

TEST(HttpClient, ReadsAnswersByLengthChunksOrClose) {
  const AnswerCase cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nokEXTRA", 200, "ok"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n3;x=1\r\n:1}\r\n0\r\n\r\n", 200, "{\"a\":1}"},
      {"HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nmissing", 404, "missing"},
      {"HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", 0, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", 0, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", 0, ""},
      {"SSH-2.0-OpenSSH\r\n\r\n", 0, ""},
      {"HTTP/1.1 2x0 OK\r\n\r\n", 0, ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5", 0, ""},
  };
  for (const AnswerCase& c : cases) {
    std::string error;
    auto res = rf::http_detail::parseResponse(c.raw, error);
    if (c.status == 0) {
      EXPECT_FALSE(res) << c.raw;
      EXPECT_FALSE(error.empty()) << c.raw;
    } else {
      ASSERT_TRUE(res) << c.raw << ": " << error;
      EXPECT_EQ(res->status, c.status) << c.raw;
      EXPECT_EQ(res->body, c.body) << c.raw;
    }
  }
}

TEST(HttpClient, NoListenerIsAnErrorNotAHang) {
  std::string error;
  rf::HttpUrl url;
  url.host = "127.0.0.1";
  url.port = 9;  // discard: nothing listens here in a test
  rf::HttpRequest get;
  get.connectTimeout = std::chrono::milliseconds(500);
  EXPECT_FALSE(rf::httpSend(url, get, error));
  EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
}

}  // namespace
