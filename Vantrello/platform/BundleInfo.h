#pragma once

#include <QString>

#include <optional>

// A value of the application's bundle information ("VantrelloAppGroup",
// "VantrelloUpdateURL", "CFBundleShortVersionString", "CFBundleVersion", …).
//
// An environment variable of exactly the key's name wins when it is set; its
// value is returned as it stands, even when empty, so that the callers' own
// validity rules apply to it. Otherwise the four keys above have the build's
// defaults; an empty default, or any other key, is missing (nullopt).
// Thread-safe as long as nothing changes the environment meanwhile.
std::optional<QString> bundleInfoValue(const QString &key);
