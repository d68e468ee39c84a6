// A panel: a plain container control with caption, borders, colours and a
// resize event. Only its settings are kept here; nothing shows it unless a
// parent window is given, which no panel of the recorder ever gets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "vcl/Classes.h"
#include "vcl/Colors.h"

namespace vcl {

enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };

// A set of anchors, one bit per TAnchorKind.
class TAnchors {
public:
    TAnchors() = default;
    TAnchors(std::initializer_list<TAnchorKind> kinds) {
        for (TAnchorKind kind : kinds) bits_ |= Bit(kind);
    }
    bool operator==(const TAnchors&) const = default;

private:
    static uint8_t Bit(TAnchorKind kind) { return static_cast<uint8_t>(1u << kind); }
    uint8_t bits_ = 0;
};

enum TBorderStyle : uint8_t { bsNone, bsSingle };
enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

struct TFont {
    TColor Color = 0x000000;
    int Size = 8;
};

class TPanel : public TComponent {
public:
    explicit TPanel(TComponent* owner);
    ~TPanel() override;
    TPanel(const TPanel&) = delete;
    TPanel& operator=(const TPanel&) = delete;

    std::string Caption;
    TAnchors Anchors{akLeft, akTop};
    TBorderStyle BorderStyle = bsNone;
    TPanelBevel BevelOuter = bvRaised;
    TPanelBevel BevelInner = bvNone;
    TColor Color = 0x00F0F0F0;
    TFont Font;
    TNotifyEvent OnResize;
};

}  // namespace vcl
