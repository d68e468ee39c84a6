// Component basics of our class-library stand-in.
#pragma once

#include <functional>
#include <string>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

// An event handler bound to an object, given the object that fired it.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A component with an owner argument; the owner does not free it here: the
// creator frees what it creates.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
    TComponent* Owner() const { return owner_; }
    std::string Name;
    int Tag = 0;

private:
    TComponent* owner_;
};

}  // namespace vcl
