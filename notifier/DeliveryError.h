#pragma once

#include <stdexcept>

// An attempt that did not deliver. A permanent one (a host webhooks may not reach, a webhook without
// its secret) is not tried again.
class DeliveryError : public std::runtime_error {
  public:
    DeliveryError(const std::string& reason, bool permanent = false)
        : std::runtime_error(reason), permanent_(permanent) {}
    bool permanent() const { return permanent_; }

  private:
    bool permanent_;
};
