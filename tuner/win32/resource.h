// Identifiers shared by the resources and the code of Kellomar.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_KELLOMAR_DIALOG 102
#define IDR_MAINFRAME 128

// System menu command of the about box (the system keeps the low four bits).
#define IDM_ABOUTBOX 0x0010

#define IDC_ADD_PRESET 3
#define IDC_VIDEO_DEVICE 1000
#define IDC_AUDIO_DEVICE 1001
#define IDC_NAME 1002
#define IDC_VIDEO_INPUT 1004
#define IDC_CACHING 1005
#define IDC_CHROMA 1006
#define IDC_AUDIO_INPUT 1007
#define IDC_VIDEO_OUTPUT 1008
#define IDC_AUDIO_OUTPUT 1009
#define IDC_FPS 1010
#define IDC_TUNER_CHANNEL 1011
#define IDC_TUNER_COUNTRY 1012
#define IDC_VIDEO_SIZE 1013
#define IDC_PRESETS 1014
#define IDC_DEVICE_CONFIG 1015
#define IDC_TUNER_CONFIG 1016
#define IDC_TUNER_INPUT 1017
#define IDC_DELETE_PRESET 1018

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
