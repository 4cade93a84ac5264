/*
 * Wraps one libcurl easy transfer and turns setup and transfer failures into exceptions; callers
 * set their own options through handle() before perform().
 */
#include "notifier/Curl.h"

#include <stdexcept>

CurlTransfer::CurlTransfer() : handle_(curl_easy_init()) {
    if (!handle_)
        throw std::runtime_error("libcurl could not start a transfer");
    // libcurl keeps this pointer, so the object must not move while its handle is in use.
    curl_easy_setopt(handle(), CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(handle(), CURLOPT_NOSIGNAL, 1L);
}

void CurlTransfer::addHeader(const std::string& header) {
    curl_slist* list = curl_slist_append(headers_.get(), header.c_str());
    if (!list)
        throw std::runtime_error("libcurl could not add a header");
    // An append to a list returns the list's head: only the first one makes the list.
    if (!headers_)
        headers_.reset(list);
    curl_easy_setopt(handle(), CURLOPT_HTTPHEADER, list);
}

void CurlTransfer::perform() {
    // Emptied first, so that a failure without its own text falls back to curl_easy_strerror().
    error_[0] = '\0';
    const CURLcode code = curl_easy_perform(handle());
    if (code != CURLE_OK)
        throw DeliveryError(error_[0] ? error_ : curl_easy_strerror(code));
}
