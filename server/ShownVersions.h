#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "server/ReportView.h"

namespace torvik::server {

// How many newer versions of one program a reply or a page lists at most.
// Installations are anonymous and free to make up: without a bound, a few
// invented ones reporting a different version each would put as many lines
// into every user's reply.
inline constexpr size_t kVersionsShown = 5;

// The versions a reply lists of those given: the most reported first, of
// versions reported equally often the higher first (a total order, so every
// reply lists the same ones), at most cap of them.
std::vector<VersionCount> MostReported(std::span<const VersionCount> versions, size_t cap);

} // namespace torvik::server
