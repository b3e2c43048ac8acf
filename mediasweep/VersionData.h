#pragma once

namespace mediasweep {

// What the program records about itself when it starts. Of these only StageCode is read: while
// it is not 3 (a final release; 2 is beta) the run prints its diagnostic lines.
struct VersionData {
  int MajorVersion;
  int MinorVersion;
  int BugVersion;
  int NonReleaseVersion;
  int StageCode;
  const char* ShortVersion;
  const char* LongVersion;
  const char* PackageInfo;
};

inline constexpr VersionData kVersionData{
    .MajorVersion = 4,
    .MinorVersion = 1,
    .BugVersion = 0,
    .NonReleaseVersion = 73,
    .StageCode = 2,
    .ShortVersion = "4.1.0",
    .LongVersion = "mediasweep 4.1.0, copyright (c) the mediasweep authors.",
    .PackageInfo =
        "Parse the content of Ruruzeru Viz session files. "
        "Copyright (c) the mediasweep authors.",
};

}  // namespace mediasweep
