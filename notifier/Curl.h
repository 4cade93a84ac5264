#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "notifier/DeliveryError.h"

// One transfer's easy handle and header list, freed with it, and its error text.
class CurlTransfer {
  public:
    CurlTransfer();

    CURL* handle() const { return handle_.get(); }
    void addHeader(const std::string& header);
    // Runs the transfer; raises DeliveryError with libcurl's reason when it fails.
    void perform();

  private:
    struct EasyCleanup {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    struct ListCleanup {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };
    std::unique_ptr<CURL, EasyCleanup> handle_;
    std::unique_ptr<curl_slist, ListCleanup> headers_;
    char error_[CURL_ERROR_SIZE] = {};
};
