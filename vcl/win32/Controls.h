// Graphic controls: no window of their own; the form that holds them paints
// them in order (later ones on top) and tells them about the mouse.
#pragma once

#include <windows.h>

#include <string>

#include "vcl/Classes.h"
#include "vcl/win32/Graphics.h"

namespace vcl {

class TForm;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TGraphicControl : public TComponent {
public:
    // Placed on `parent` above the controls placed before it.
    explicit TGraphicControl(TForm* parent);
    ~TGraphicControl() override;
    TGraphicControl(const TGraphicControl&) = delete;
    TGraphicControl& operator=(const TGraphicControl&) = delete;

    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::string Hint;
    bool ShowHint = false;
    TNotifyEvent OnClick;

    // Draws the control into its rectangle, given in the form's client coordinates.
    virtual void Paint(HDC dc, const RECT& bounds) = 0;

    // Mouse news from the form.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    virtual void MouseDown() {}
    // `inside`: the button went up over this control.
    virtual void MouseUp(bool inside);

protected:
    void Invalidate();

private:
    TForm* parent_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
};

class TLabel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    TFontInfo Font;
    TColor Color = clBlack;
    bool Transparent = false;
    TAlignment Alignment = taLeftJustify;
    bool WordWrap = false;

    void Paint(HDC dc, const RECT& bounds) override;

private:
    std::string caption_;
};

// A picture drawn unscaled from the control's top-left corner and cut at its edges.
class TImage : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TBitmap Picture;
    // Draws the picture's transparent colour as see-through.
    bool Transparent = false;
    // Gives the control the picture's size.
    void AutoSizeToPicture() { SetBounds(Left(), Top(), Picture.Width(), Picture.Height()); }

    void Paint(HDC dc, const RECT& bounds) override;
};

// A rectangle outline of one pixel, without fill.
class TShape : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TColor PenColor = clBlack;
    void Paint(HDC dc, const RECT& bounds) override;
};

// A flat button: see-through, with a frame only under the mouse; the caption
// and, on its right, the glyph are centred together.
class TSpeedButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::string Caption;
    TFontInfo Font;
    TBitmap Glyph;

    void Paint(HDC dc, const RECT& bounds) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown() override;
    void MouseUp(bool inside) override;

private:
    bool hot_ = false;
    bool down_ = false;
};

}  // namespace vcl
