// The identity of the file at a name, the link itself when it is one.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "recorder/console/FileIdentity.h"

inline FileIdentity IdentityAt(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return IdentityOf(info);
}
