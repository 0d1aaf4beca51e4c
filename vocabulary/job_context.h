// Which stock or menu a function serves: the job itself or one kind of special page.
#pragma once

#include <cstdint>

using JobContext = std::int32_t;

inline constexpr JobContext kJobContextJob = 0;
inline constexpr JobContext kJobContextCover = 2;
inline constexpr JobContext kJobContextInsert = 3;
inline constexpr JobContext kJobContextException = 4;
