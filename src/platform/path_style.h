#pragma once
// The two path grammars the run's folder rules are written for.

namespace pt::platform {

enum class PathStyle {
    Windows,  // "\" separators, drive letters ("C:\...")
    Posix,    // "/" separators, absolute paths begin with "/"
};

inline char separatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

}  // namespace pt::platform
