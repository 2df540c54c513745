// The player's config.cfg and autoexec.cfg as any text: every assignment read has a name,
// nothing read holds a line end, and taking the values for the window never fails.
#include "core/engine_values/engine_script.h"
#include "core/engine_values/take_settings.h"

#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string script(reinterpret_cast<const char *>(data), size);
    for (const corvane::ScriptAssignment &a : corvane::script_assignments(script)) {
        FUZZ_CHECK(!a.name.empty());
        FUZZ_CHECK(a.name.find('\n') == std::string::npos);
        FUZZ_CHECK(a.value.find('\n') == std::string::npos);
    }
    // Each engine's own reading, Q2PRO's comment removal included.
    for (const corvane::Engine engine : {corvane::Engine::Original, corvane::Engine::Yamagi, corvane::Engine::Q2pro})
        for (const corvane::ScriptAssignment &a : corvane::script_assignments(script, engine)) {
            FUZZ_CHECK(!a.name.empty());
            FUZZ_CHECK(a.name.find('\n') == std::string::npos);
            FUZZ_CHECK(a.value.find('\n') == std::string::npos);
        }
    // Taking tries every state of every control, a hundred times slower than reading: one
    // short input in 32 goes on to it, for one engine, so the reader keeps its pace.
    if (size == 0 || size > 4096 || (data[0] & 0x1f) != 0)
        return 0;
    for (const corvane::Engine engine : {(data[0] & 0x20) ? corvane::Engine::Yamagi : corvane::Engine::Q2pro}) {
        const corvane::EngineValues values = corvane::engine_values(engine, {script});
        const corvane::TakenSettings taken = corvane::take_engine_settings(engine, values, {});
        for (const auto &[key, value] : taken.stored)
            FUZZ_CHECK(value.find('\n') == std::string::npos);
    }
    return 0;
}
