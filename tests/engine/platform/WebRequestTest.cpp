#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/platform/WebRequest.h"

namespace tamo::engine {
namespace {

// A fetcher that answers only when the test lets it, so the request is provably pending
// while the caller goes on.
struct GatedFetcher {
  std::promise<void> gate;
  // Built from gate, so it must stay declared below it: members are initialised in declaration
  // order.
  std::shared_future<void> opened{gate.get_future().share()};
  // Doubles as a start signal: whoever waits on its future knows that the fetcher is running.
  std::promise<std::thread::id> ranOn;
  WebResponse answer;

  // The returned function keeps a pointer to this object, so the object must outlive the fetch. It
  // also sets ranOn, which a promise allows once, so one GatedFetcher serves one request.
  WebFetcher Fetcher() {
    return [this](const std::string&, const WebRequestLimits&, const std::atomic<bool>&) {
      ranOn.set_value(std::this_thread::get_id());
      opened.wait();
      return answer;
    };
  }
};

TEST(WebRequest, AnswersOnAWorkerThreadWhileTheCallerGoesOn) {
  GatedFetcher fetch;
  fetch.answer.ok = true;
  fetch.answer.status = 200;
  fetch.answer.body = "203.0.113.7\n";
  std::future<std::thread::id> worker = fetch.ranOn.get_future();

  std::shared_ptr<WebRequest> request = WebRequest::Get("https://example.test/ip", fetch.Fetcher());
  EXPECT_NE(worker.get(), std::this_thread::get_id());
  // The fetch is under way and holds: the caller is not blocked and sees no answer yet.
  EXPECT_FALSE(request->IsDone());
  // The prepared answer already has ok set to true, so false here shows that it did not leak out
  // before the gate opened.
  EXPECT_FALSE(request->Response().ok);
  fetch.gate.set_value();
  // Opening the gate merely lets the worker go on; without this wait the checks below would race
  // with it.
  request->Wait();
  ASSERT_TRUE(request->IsDone());
  WebResponse response = request->Response();
  EXPECT_TRUE(response.ok);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "203.0.113.7\n");
  EXPECT_EQ(request->Url(), "https://example.test/ip");
}

TEST(WebRequest, AFetcherThatThrowsGivesAFailedResponse) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(
      "https://example.test/ip",
      [](const std::string&, const WebRequestLimits&, const std::atomic<bool>&) -> WebResponse {
        throw std::runtime_error("no route to host");
      });
  request->Wait();
  WebResponse response = request->Response();
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.error, "no route to host");
}

TEST(WebRequest, DroppingTheLastHandleCancelsTheFetch) {
  std::promise<bool> sawCancel;
  std::future<bool> result = sawCancel.get_future();
  {
    // The sole handle lives in this block, so leaving it must raise the flag that ends the
    // fetcher's loop. sawCancel is declared outside because the fetcher still writes to it at that
    // point.
    std::shared_ptr<WebRequest> request = WebRequest::Get(
        "https://example.test/ip",
        [&sawCancel](const std::string&, const WebRequestLimits&, const std::atomic<bool>& cancelled) {
          while (!cancelled.load()) std::this_thread::yield();
          sawCancel.set_value(true);
          return WebResponse{};
        });
  }
  EXPECT_TRUE(result.get());
}

// Real curl, without a network: refused schemes and a closed local port fail cleanly.
TEST(WebRequest, CurlRefusesOtherSchemesAndReportsConnectionFailures) {
  std::atomic<bool> cancelled{false};
  WebRequestLimits limits;
  limits.timeoutSeconds = 5;
  limits.connectTimeoutSeconds = 2;
  WebResponse file = CurlFetch("file:///etc/hostname", limits, cancelled);
  EXPECT_FALSE(file.ok);
  EXPECT_FALSE(file.error.empty());
  EXPECT_TRUE(file.body.empty());

  WebResponse closed = CurlFetch("http://127.0.0.1:1/", limits, cancelled);
  EXPECT_FALSE(closed.ok);
  EXPECT_FALSE(closed.error.empty());
}

// One HTTP answer from a listening socket on 127.0.0.1, for one connection.
class OneShotHttpServer {
 public:
  // If any socket call fails, _port stays 0 and no thread starts, which Listening() reports.
  explicit OneShotHttpServer(std::string response) : _response(std::move(response)) {
    _socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one it was.
    address.sin_port = 0;
    sockaddr* raw = reinterpret_cast<sockaddr*>(&address);
    socklen_t length = sizeof(address);
    if (::bind(_socket, raw, length) != 0 || ::listen(_socket, 1) != 0 ||
        ::getsockname(_socket, raw, &length) != 0)
      return;
    _port = ntohs(address.sin_port);
    // The socket is already listening here, so a client that connects before Serve reaches accept
    // is queued, not refused.
    _thread = std::thread([this] { Serve(); });
  }
  // The order matters: shutdown wakes a thread still blocked in accept when no client came, and
  // the join comes before close so that Serve never uses a closed descriptor.
  ~OneShotHttpServer() {
    ::shutdown(_socket, SHUT_RDWR);
    if (_thread.joinable()) _thread.join();
    ::close(_socket);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/ip"; }
  bool Listening() const { return _port != 0; }

 private:
  void Serve() {
    int peer = ::accept(_socket, nullptr, nullptr);
    if (peer < 0) return;
    std::string request;
    char buffer[1024];
    // The blank line that ends the request headers may arrive split over two reads, so the search
    // covers the whole text so far.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = ::recv(peer, buffer, sizeof(buffer), 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t sent = 0;
    while (sent < _response.size()) {
      // A send may take part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // hung up into an error return instead of a SIGPIPE that would end the test program.
      ssize_t wrote = ::send(peer, _response.data() + sent, _response.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    ::close(peer);
  }

  std::string _response;
  int _socket = -1;
  std::uint16_t _port = 0;
  std::thread _thread;
};

std::string HttpAnswer(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The name also becomes part of the test's name, so it must be unique and hold just letters and
// digits.
struct HttpCase {
  const char* name;
  std::string status;
  std::string body;
  bool ok;
  const char* error;  // a piece of the error text when not ok
};

void PrintTo(const HttpCase& c, std::ostream* os) { *os << c.name; }

class CurlFetchOverLoopback : public ::testing::TestWithParam<HttpCase> {};

TEST_P(CurlFetchOverLoopback, TakesSmallSuccessfulAnswersOnly) {
  const HttpCase& c = GetParam();
  OneShotHttpServer server(HttpAnswer(c.status, c.body));
  ASSERT_TRUE(server.Listening());
  std::atomic<bool> cancelled{false};
  WebRequestLimits limits;
  // The 13-byte address fits within 64, while the TooLong body of 65 is one byte over.
  limits.maxBodyBytes = 64;
  WebResponse response = CurlFetch(server.Url(), limits, cancelled);
  EXPECT_EQ(response.ok, c.ok) << response.error;
  if (c.ok) {
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
  } else {
    EXPECT_NE(response.error.find(c.error), std::string::npos) << response.error;
    EXPECT_TRUE(response.body.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CurlFetchOverLoopback,
    ::testing::Values(HttpCase{"Address", "200 OK", "198.51.100.4\n", true, ""},
                      HttpCase{"NotFound", "404 Not Found", "gone", false, "HTTP status 404"},
                      HttpCase{"ServerError", "503 Service Unavailable", "", false, "HTTP status 503"},
                      HttpCase{"TooLong", "200 OK", std::string(65, 'x'), false, "longer than 64 bytes"}),
    [](const ::testing::TestParamInfo<HttpCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tamo::engine
