// What a modern engine holds before any script sets a value: each variable Corvane writes for
// it, its default and the source line that gives it.
#pragma once

#include "core/engines/engine.h"

#include <optional>
#include <span>
#include <string_view>

namespace corvane {

struct EngineDefault
{
    std::string_view name;
    std::string_view value;
    std::string_view source; // release or commit, file:line
};

// The table of one engine; empty for the original, whose values at creation are the window's.
std::span<const EngineDefault> engine_defaults(Engine engine);
// One variable's default; nothing where the engine sets none of its own (Q2PRO's vid_modelist
// is the video driver's list, "ctf" belongs to the CTF game alone).
std::optional<std::string_view> engine_default(Engine engine, std::string_view name);

} // namespace corvane
