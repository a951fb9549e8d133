#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tamo::engine {

// Limits of one plain-text download.
struct WebRequestLimits {
  long timeoutSeconds = 10;
  long connectTimeoutSeconds = 5;
  std::size_t maxBodyBytes = 4096;  // a longer answer fails the request
};

// The outcome of a download: `ok` with the body for a 2xx answer, otherwise the error.
struct WebResponse {
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;
};

// Fetches one address and returns when done; runs on the worker thread. `cancelled`
// turns true when nobody wants the answer any more, so a long fetch may give up early.
using WebFetcher = std::function<WebResponse(const std::string& url, const WebRequestLimits& limits,
                                             const std::atomic<bool>& cancelled)>;

// The fetcher of real requests: libcurl, http and https only, redirects within those.
WebResponse CurlFetch(const std::string& url, const WebRequestLimits& limits,
                      const std::atomic<bool>& cancelled);

// A plain-text download on a worker thread of its own. The frame loop polls IsDone and
// takes the response on its own thread; nothing waits for the worker. Dropping the last
// handle cancels the request and leaves the worker to finish alone (it only touches the
// shared state it keeps alive).
class WebRequest {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url, WebFetcher fetcher = {},
                                         WebRequestLimits limits = {});
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return _url; }
  bool IsDone() const;
  // The response once IsDone; a not-done request reads as not ok.
  WebResponse Response() const;
  void Cancel();
  // Blocks until the worker is done (tools and tests; never from a frame).
  void Wait() const;

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    WebResponse response;
    std::atomic<bool> cancelled{false};
  };
  explicit WebRequest(std::string url) : _url(std::move(url)), _shared(std::make_shared<Shared>()) {}

  std::string _url;
  std::shared_ptr<Shared> _shared;
};

}  // namespace tamo::engine
