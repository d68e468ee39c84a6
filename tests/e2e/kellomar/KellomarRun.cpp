#include "KellomarRun.h"

#include <cstdio>

namespace {

constexpr UINT kCodePage = 1252;

// The item texts of a list box or a combo box, asked for wide: across processes
// Wine answers in UTF-16 even to the ANSI calls.
std::vector<std::string> ItemTexts(HWND box, UINT countMessage, UINT lengthMessage, UINT textMessage) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageW(box, countMessage, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::wstring text(SendMessageW(box, lengthMessage, i, 0) + 1, L'\0');
        text.resize(SendMessageW(box, textMessage, i, reinterpret_cast<LPARAM>(text.data())));
        items.push_back(Narrow(text));
    }
    return items;
}

}  // namespace

std::wstring Widen(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size())));
    return wide;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow(text.size() * 2, '\0');
    narrow.resize(WideCharToMultiByte(kCodePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                                      static_cast<int>(narrow.size()), nullptr, nullptr));
    return narrow;
}

KellomarRun::KellomarRun(const std::string& label, std::optional<std::string> playlist)
    : folder_(label) {
    std::string exe = folder_ / "Kellomar.exe";
    e2e::CopyInto(e2e::HarnessPath("VELMORA_BIN") + "\\Kellomar.exe", exe);
    if (playlist) {
        e2e::MakeFolder(folder_ / "Listes");
        e2e::WriteFileBytes(PlaylistPath(), *playlist);
    }
    process_ = std::make_unique<e2e::Process>(exe, "", folder_.Path());
}

HWND KellomarRun::Dialog() {
    if (dialog_) return dialog_;
    // On a loaded machine the dialog has once taken over 30 s to come.
    HWND found = e2e::WaitForWindow("#32770", "Kellomar", process_->Id(), 90000);
    // The window exists before its controls are filled; it is shown once they are.
    for (int i = 0; found && !IsWindowVisible(found) && i < 300; ++i) Sleep(100);
    if (found && IsWindowVisible(found)) {
        dialog_ = found;
    } else {
        std::fprintf(stderr, "Kellomar's dialog did not come: %s (screen: %s)\n",
                     e2e::DescribeProcess(*process_).c_str(), e2e::SaveScreenshot("kellomar-no-dialog").c_str());
    }
    return dialog_;
}

void KellomarRun::SetText(int id, const std::string& text) {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Widen(text).c_str()));
}

std::string KellomarRun::Text(int id) {
    HWND item = Item(id);
    std::wstring text(SendMessageW(item, WM_GETTEXTLENGTH, 0, 0) + 1, L'\0');
    text.resize(SendMessageW(item, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    return Narrow(text);
}

void KellomarRun::SetCheck(int id, bool checked) {
    SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool KellomarRun::Checked(int id) { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void KellomarRun::SelectInCombo(int id, int index) { SendMessageW(Item(id), CB_SETCURSEL, index, 0); }

int KellomarRun::ComboSelection(int id) { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }

std::vector<std::string> KellomarRun::ComboItems(int id) {
    return ItemTexts(Item(id), CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

std::vector<std::string> KellomarRun::Presets() {
    return ItemTexts(Item(kPresets), LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

int KellomarRun::SelectedPreset() { return static_cast<int>(SendMessageW(Item(kPresets), LB_GETCURSEL, 0, 0)); }

void KellomarRun::SelectPreset(int index) {
    SendMessageW(Item(kPresets), LB_SETCURSEL, index, 0);
    Post(WM_COMMAND, MAKEWPARAM(kPresets, LBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(kPresets)));
}

void KellomarRun::Click(int id) {
    Post(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
}

void KellomarRun::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(Dialog(), message, wParam, lParam);
    Settle();
}

void KellomarRun::Settle() {
    // Posted messages are handled in order: once a marker posted after them has
    // reached the never-used chroma edit, they have been handled (or have opened
    // a modal box, whose own loop delivered the marker).
    static WPARAM marker = 100000;
    HWND chroma = Item(kChroma);
    PostMessageW(chroma, EM_SETLIMITTEXT, ++marker, 0);
    for (int i = 0; i < 300; ++i) {
        DWORD_PTR limit = 0;
        if (!SendMessageTimeoutW(chroma, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 1000, &limit) || limit == marker) return;
        Sleep(50);
    }
}

HWND KellomarRun::WaitForBox(DWORD milliseconds) {
    // A visible dialog of the program other than the main one: a message box.
    return e2e::WaitForWindowOf(
        process_->Id(),
        [this](HWND window) {
            char className[64];
            GetClassNameA(window, className, sizeof className);
            return window != dialog_ && IsWindowVisible(window) && std::string(className) == "#32770";
        },
        milliseconds);
}

void KellomarRun::CloseBox(HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(100);
}
