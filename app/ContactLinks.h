#pragma once
// Where the help and mail commands of the Help menu lead. The user guide and the web site
// are the guide the program ships (docs/, UserGuide.h); the three mail commands write to
// one address with their own subject.
inline constexpr const char* SupportMailAddress = "mixora-support@example.org";

inline constexpr const char* ContactSubject = "Mixora";
inline constexpr const char* BugReportSubject = "Mixora bug report";
inline constexpr const char* SuggestionSubject = "Mixora suggestion";
