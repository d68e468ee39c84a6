// The tool's one message to the user, formatted like printf.
#pragma once

// Shows the text in a task-modal warning box without owner or caption; returns 0.
int WarningBox(const char* format, ...);
