/*
 * Runs a download on a detached worker thread and hands the outcome back through a Shared block.
 * Get starts the worker, which calls the fetcher, stores the response and marks it finished;
 * IsDone, Response and Wait read those fields under the same mutex. Cancelling goes the other way,
 * as an atomic flag that curl's progress callback reads during a transfer. Handle and worker each
 * hold a shared_ptr to the block, so either may end first.
 */
#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <thread>
#include <utility>

namespace tamo::engine {

namespace {

struct Download {
  std::string body;
  std::size_t limit = 0;
  bool overLimit = false;
  const std::atomic<bool>* cancelled = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* download = static_cast<Download*>(user);
  std::size_t bytes = size * count;
  // Checked before appending, so the body never outgrows the limit: with 4000 bytes held and a
  // limit of 4096, a chunk of 96 fits and one of 97 ends the transfer.
  if (download->body.size() + bytes > download->limit) {
    download->overLimit = true;
    return 0;  // ends the transfer with a write error
  }
  download->body.append(data, bytes);
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* download = static_cast<Download*>(user);
  return download->cancelled->load() ? 1 : 0;  // non-zero aborts
}

}  // namespace

WebResponse CurlFetch(const std::string& url, const WebRequestLimits& limits,
                      const std::atomic<bool>& cancelled) {
  WebResponse response;
  // Reference-counted and thread-safe in the libcurl this builds against (7.84 and later).
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    response.error = "libcurl could not be initialised";
    return response;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    // Each successful curl_global_init needs its own cleanup, on this early return as well.
    curl_global_cleanup();
    response.error = "libcurl could not make a request";
    return response;
  }
  Download download;
  download.limit = limits.maxBodyBytes;
  download.cancelled = &cancelled;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no signals from a worker thread
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &download);
  // curl calls the progress function only with NOPROGRESS off; without this a cancel would not
  // stop a running transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_global_cleanup();

  response.status = status;
  // Tested before the curl code, because a refused chunk also fails the transfer and curl's
  // general write error would hide the reason.
  if (download.overLimit) {
    response.error = "the answer is longer than " + std::to_string(limits.maxBodyBytes) + " bytes";
  } else if (code != CURLE_OK) {
    response.error = curl_easy_strerror(code);
  } else if (status < 200 || status >= 300) {
    response.error = "HTTP status " + std::to_string(status);
  } else {
    response.ok = true;
    response.body = std::move(download.body);
  }
  return response;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebFetcher fetcher, WebRequestLimits limits) {
  std::shared_ptr<WebRequest> request(new WebRequest(std::move(url)));
  if (!fetcher) fetcher = &CurlFetch;
  // The worker captures the block, not the request; holding the request would keep it alive, and
  // dropping the last handle would no longer cancel.
  std::shared_ptr<Shared> shared = request->_shared;
  std::thread worker([shared, fetcher = std::move(fetcher), url = request->_url, limits] {
    WebResponse response;
    // An exception leaving a thread's function would end the process, so a throwing fetcher
    // becomes a failed response.
    try {
      response = fetcher(url, limits, shared->cancelled);
    } catch (const std::exception& error) {
      response = WebResponse{};
      response.error = error.what();
    } catch (...) {
      response = WebResponse{};
      response.error = "the request failed";
    }
    std::lock_guard lock(shared->mutex);
    shared->response = std::move(response);
    shared->finished = true;
    shared->done.notify_all();
  });
  worker.detach();
  return request;
}

WebRequest::~WebRequest() { Cancel(); }

bool WebRequest::IsDone() const {
  std::lock_guard lock(_shared->mutex);
  return _shared->finished;
}

WebResponse WebRequest::Response() const {
  std::lock_guard lock(_shared->mutex);
  if (!_shared->finished) {
    WebResponse pending;
    pending.error = "the request has not finished";
    return pending;
  }
  return _shared->response;
}

void WebRequest::Cancel() { _shared->cancelled = true; }

void WebRequest::Wait() const {
  std::unique_lock lock(_shared->mutex);
  // The predicate covers spurious wake-ups and a worker that finished before Wait was called.
  _shared->done.wait(lock, [this] { return _shared->finished; });
}

}  // namespace tamo::engine
