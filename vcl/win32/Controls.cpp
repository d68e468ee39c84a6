/*
 * Paints and drives the graphic controls, which draw into the form's device context inside their
 * own rectangle. Each control adds itself to its form on construction and removes itself on
 * destruction. State changes call Invalidate, which asks the form to repaint the control's
 * rectangle, and the form later calls Paint and the mouse methods.
 */
#include "vcl/win32/Controls.h"

#include <algorithm>

#include "vcl/win32/Form.h"

namespace vcl {

namespace {

using platform::win32::ScopedGdiObject;
using platform::win32::ScopedMemoryDC;
using platform::win32::ScopedSelection;

// Copies the top-left part of a picture, leaving its transparent colour out when asked.
void DrawPicture(HDC dc, int x, int y, int width, int height, const TBitmap& picture, bool transparent) {
    // Clipped to the picture's size first: a 100x50 area showing a 40x60 picture copies 40x50
    // pixels from the picture's top-left.
    width = std::min(width, picture.Width());
    height = std::min(height, picture.Height());
    if (picture.Empty() || width <= 0 || height <= 0) return;
    ScopedMemoryDC memory(CreateCompatibleDC(dc));
    ScopedSelection bitmap(memory.get(), picture.Handle());
    if (transparent)
        TransparentBlt(dc, x, y, width, height, memory.get(), 0, 0, width, height, picture.TransparentColor());
    else
        BitBlt(dc, x, y, width, height, memory.get(), 0, 0, SRCCOPY);
}

}  // namespace

TGraphicControl::TGraphicControl(TForm* parent) : TComponent(parent), parent_(parent) { parent_->InsertControl(this); }

TGraphicControl::~TGraphicControl() { parent_->RemoveControl(this); }

// Both the old and the new rectangle are invalidated, so the area the control leaves is repainted
// as well as the one it takes.
void TGraphicControl::SetBounds(int left, int top, int width, int height) {
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TGraphicControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Invalidate();
}

// OnClick fires only when the button was released over this control; a release elsewhere cancels
// the click.
void TGraphicControl::MouseUp(bool inside) {
    if (inside && OnClick) OnClick(this);
}

void TGraphicControl::Invalidate() { parent_->InvalidateArea(BoundsRect()); }

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

void TLabel::Paint(HDC dc, const RECT& bounds) {
    RECT r = bounds;
    // Without Transparent, the whole rectangle is filled with Color before the caption is drawn
    // over it.
    if (!Transparent) {
        ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(Color));
        FillRect(dc, &r, brush.get());
    }
    TFontHandle font(Font);
    ScopedSelection selected(dc, font.Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Font.Color);
    UINT align = Alignment == taCenter ? DT_CENTER : Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    // Titles and channel names are shown as they are: "&" is no accelerator mark here.
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
              align | DT_EXPANDTABS | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0));
}

void TImage::Paint(HDC dc, const RECT& bounds) {
    DrawPicture(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, Picture,
                Transparent);
}

// The null stock brush leaves the inside unpainted, so controls under the shape stay visible.
void TShape::Paint(HDC dc, const RECT& bounds) {
    ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, PenColor));
    ScopedSelection selectedPen(dc, pen.get());
    ScopedSelection selectedBrush(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void TSpeedButton::Paint(HDC dc, const RECT& bounds) {
    RECT frame = bounds;
    if (down_)
        DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_)
        DrawEdge(dc, &frame, BDR_RAISEDINNER, BF_RECT);

    constexpr int kSpacing = 4;  // between caption and glyph
    TFontHandle font(Font);
    ScopedSelection selected(dc, font.Handle());
    SIZE text = {0, 0};
    GetTextExtentPoint32A(dc, Caption.c_str(), static_cast<int>(Caption.size()), &text);
    int glyphWidth = Glyph.Empty() ? 0 : Glyph.Width();
    int contentWidth = text.cx + (glyphWidth ? kSpacing + glyphWidth : 0);
    int shift = down_ ? 1 : 0;
    // The caption and glyph are centred as one block. A 40-pixel caption and a 16-pixel glyph give
    // 40+4+16 = 60, so in a 100-pixel button x = left + 20, plus one while pressed.
    int x = bounds.left + (bounds.right - bounds.left - contentWidth) / 2 + shift;
    int middle = bounds.top + (bounds.bottom - bounds.top) / 2 + shift;

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Font.Color);
    TextOutA(dc, x, middle - text.cy / 2, Caption.c_str(), static_cast<int>(Caption.size()));
    if (glyphWidth)
        DrawPicture(dc, x + text.cx + kSpacing, middle - Glyph.Height() / 2, Glyph.Width(), Glyph.Height(), Glyph,
                    true);
}

void TSpeedButton::MouseEnter() {
    hot_ = true;
    Invalidate();
}

void TSpeedButton::MouseLeave() {
    hot_ = false;
    Invalidate();
}

void TSpeedButton::MouseDown() {
    down_ = true;
    Invalidate();
}

// The pressed look is cleared before the base class may raise OnClick.
void TSpeedButton::MouseUp(bool inside) {
    down_ = false;
    Invalidate();
    TGraphicControl::MouseUp(inside);
}

}  // namespace vcl
