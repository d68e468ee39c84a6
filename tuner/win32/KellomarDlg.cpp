#include "tuner/win32/KellomarDlg.h"

#include "mfc/DataExchange.h"
#include "mfc/PaintDC.h"
#include "mfc/WinApp.h"
#include "tuner/FixedText.h"
#include "tuner/PresetList.h"
#include "tuner/win32/AboutDlg.h"
#include "tuner/win32/CaptureDevices.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest name the list keeps for a preset.
constexpr size_t kNameLength = 24;

// Selects the item that carries the name, adding it when the box lacks it.
void SelectDevice(CComboBox& box, const char* name) {
    int index = box.FindStringExact(-1, name);
    if (index == CB_ERR) index = box.AddString(name);
    box.SetCurSel(index);
}

bool IsCommand(WPARAM wParam, int id, int code) { return LOWORD(wParam) == id && HIWORD(wParam) == code; }

}  // namespace

CKellomarDlg::CKellomarDlg(CaptureDevice* devices, CPresetList& presets, const char* playlistPath, CWnd* parent)
    : CDialog(IDD_KELLOMAR_DIALOG, parent),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      m_pDevices(devices),
      m_presets(presets),
      m_playlistPath(playlistPath) {}

void CKellomarDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TUNER_INPUT, m_cbTunerInput);
    DDX_Control(dx, IDC_DEVICE_CONFIG, m_chkDeviceConfig);
    DDX_Control(dx, IDC_TUNER_CONFIG, m_chkTunerConfig);
    DDX_Control(dx, IDC_PRESETS, m_lbPresets);
    DDX_Control(dx, IDC_VIDEO_DEVICE, m_cbVideoDevice);
    DDX_CBString(dx, IDC_VIDEO_DEVICE, m_strVideoDevice);
    DDX_Control(dx, IDC_AUDIO_DEVICE, m_cbAudioDevice);
    DDX_CBString(dx, IDC_AUDIO_DEVICE, m_strAudioDevice);
    DDX_Text(dx, IDC_NAME, m_strName);
    DDX_Text(dx, IDC_CACHING, m_nCaching);
    DDX_Text(dx, IDC_FPS, m_fFps);
    DDX_Text(dx, IDC_TUNER_CHANNEL, m_nTunerChannel);
    DDX_Text(dx, IDC_TUNER_COUNTRY, m_nTunerCountry);
    DDX_Text(dx, IDC_VIDEO_INPUT, m_nVideoInput);
    DDX_Text(dx, IDC_VIDEO_OUTPUT, m_nVideoOutput);
    DDX_Text(dx, IDC_AUDIO_INPUT, m_nAudioInput);
    DDX_Text(dx, IDC_AUDIO_OUTPUT, m_nAudioOutput);
}

bool CKellomarDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        return true;
    case WM_PAINT:
        OnPaint();
        return true;
    case WM_QUERYDRAGICON:
        *result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
        return true;
    case WM_COMMAND:
        if (IsCommand(wParam, IDC_PRESETS, LBN_SELCHANGE)) {
            OnSelchangePresets();
            return true;
        }
        if (IsCommand(wParam, IDC_ADD_PRESET, BN_CLICKED)) {
            OnAddPreset();
            return true;
        }
        if (IsCommand(wParam, IDC_DELETE_PRESET, BN_CLICKED)) {
            OnDeletePreset();
            return true;
        }
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

BOOL CKellomarDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (HMENU systemMenu = GetSystemMenu(FALSE)) {
        std::string about = AfxLoadString(IDS_ABOUTBOX);
        if (!about.empty()) {
            AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, about.c_str());
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    for (CapturePreset* preset = m_presets.At(0); preset->pNext; preset = preset->pNext)
        m_lbPresets.AddString(preset->szName);
    for (CaptureDevice* device = m_pDevices; device; device = device->pNext)
        (device->nKind == CAPTURE_VIDEO ? m_cbVideoDevice : m_cbAudioDevice).AddString(device->szName);

    m_lbPresets.SetCurSel(0);
    m_nCurrent = 0;
    ShowPreset(m_presets.At(0));
    return TRUE;
}

void CKellomarDlg::ShowPreset(const CapturePreset* preset) {
    m_strName = preset->szName;
    // A caching the playlist lacked keeps what was shown before.
    if (preset->nCaching != -1) m_nCaching = preset->nCaching;
    m_fFps = preset->fFps;
    m_nTunerChannel = preset->nTunerChannel;
    m_nTunerCountry = preset->nTunerCountry;
    m_nVideoInput = preset->nVideoInput;
    m_nAudioInput = preset->nAudioInput;
    m_nVideoOutput = preset->nVideoOutput;
    m_nAudioOutput = preset->nAudioOutput;
    m_chkDeviceConfig.SetCheck(preset->bConfig);
    m_chkTunerConfig.SetCheck(preset->bTuner);
    m_cbTunerInput.SetCurSel(preset->nTunerInput);
    UpdateData(FALSE);
    // Without a device name the boxes go on showing the devices shown before.
    if (preset->szVDev[0]) SelectDevice(m_cbVideoDevice, preset->szVDev);
    if (preset->szADev[0]) SelectDevice(m_cbAudioDevice, preset->szADev);
}

void CKellomarDlg::StorePreset(CapturePreset* preset) {
    if (m_strName != preset->szName) tuner::CopyText(preset->szName, m_strName, kNameLength);
    // The item at the current index shows the preset's name. The draft preset,
    // shown while the list is empty, has no item: none may appear for it.
    if (m_nCurrent < m_lbPresets.GetCount() && m_lbPresets.GetText(m_nCurrent) != preset->szName) {
        // Replace the item's text in place, keeping its selection.
        bool selected = m_lbPresets.GetCurSel() == m_nCurrent;
        m_lbPresets.InsertString(m_nCurrent, preset->szName);
        m_lbPresets.DeleteString(m_nCurrent + 1);
        if (selected) m_lbPresets.SetCurSel(m_nCurrent);
    }
    preset->nCaching = m_nCaching;
    preset->fFps = m_fFps;
    preset->nTunerChannel = m_nTunerChannel;
    preset->nTunerCountry = m_nTunerCountry;
    preset->nVideoInput = m_nVideoInput;
    preset->nAudioInput = m_nAudioInput;
    preset->nVideoOutput = m_nVideoOutput;
    preset->nAudioOutput = m_nAudioOutput;
    preset->bConfig = m_chkDeviceConfig.GetCheck() == BST_CHECKED ? 1 : 0;
    preset->bTuner = m_chkTunerConfig.GetCheck() == BST_CHECKED ? 1 : 0;
    preset->nTunerInput = m_cbTunerInput.GetCurSel();
    int video = m_cbVideoDevice.GetCurSel();
    if (video != CB_ERR) tuner::CopyText(preset->szVDev, m_cbVideoDevice.GetLBText(video));
    int audio = m_cbAudioDevice.GetCurSel();
    if (audio != CB_ERR) tuner::CopyText(preset->szADev, m_cbAudioDevice.GetLBText(audio));
}

void CKellomarDlg::OnSelchangePresets() {
    CapturePreset* shown = m_presets.At(m_nCurrent);
    UpdateData(TRUE);  // a refused value keeps the one last shown
    StorePreset(shown);
    int selected = m_lbPresets.GetCurSel();
    m_nCurrent = selected == LB_ERR ? 0 : selected;
    ShowPreset(m_presets.At(m_nCurrent));
}

void CKellomarDlg::OnAddPreset() {
    // The new preset becomes the draft; the former draft is the one listed and shown.
    CapturePreset* added = m_presets.Append();
    m_lbPresets.SetCurSel(m_lbPresets.AddString(added->szName));
    OnSelchangePresets();
}

void CKellomarDlg::OnDeletePreset() {
    int deleted = m_lbPresets.GetCurSel();
    if (deleted == LB_ERR) return;
    m_lbPresets.DeleteString(deleted);
    m_presets.RemoveAt(deleted);
    // The deleted preset's values still in the controls are dropped, not stored.
    m_nCurrent = 0;
    if (m_lbPresets.GetCount() > 0) {
        m_nCurrent = deleted > 0 ? deleted - 1 : 0;
        m_lbPresets.SetCurSel(m_nCurrent);
    }
    ShowPreset(m_presets.At(m_nCurrent));
}

// Saves while the dialog is still open: a playlist that cannot be written is
// reported, and everything typed stays for another try or for "Annuler".
void CKellomarDlg::OnOK() {
    UpdateData(TRUE);
    StorePreset(m_presets.At(m_nCurrent));
    // Every value once more: a refused one has shown its message and keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    if (SaveOutcome saved = m_presets.Save(m_playlistPath); !saved) {
        std::string text = std::string("Impossible d'enregistrer ") + m_playlistPath + " :\n" + *saved.Failure;
        MessageBoxA(m_hWnd, text.c_str(), "Kellomar", MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}

void CKellomarDlg::OnSysCommand(UINT id, LPARAM) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        Default();
    }
}

void CKellomarDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    RECT client;
    GetClientRect(&client);
    int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CKellomarDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }
