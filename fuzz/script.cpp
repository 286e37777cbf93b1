// The headless host's script language: each line parsed as the runner does before running it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/host/ScriptCommand.h"

using engine::ScriptCommand;

// There is no try block: a bad line must come back with its error set, and an exception would end
// the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t from = 0;
    // With <= an empty input still parses one empty line, and "a\n" parses "a" and then an empty
    // line. The last line sets from to size + 1, which ends the loop.
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const ScriptCommand c = ScriptCommand::parse(text.substr(from, end - from));
        from = end + 1;
        if (!c.error.empty()) {
            fuzz::check(c.kind == ScriptCommand::Kind::Nothing, "a refused line names a command");
            continue;
        }
        // Numbers marked fromState are exempt from the finite test.
        for (const auto& n : c.numbers)
            fuzz::check(n.fromState || std::isfinite(n.value), "a number not finite");
        fuzz::check(c.seconds >= 0 && c.seconds <= ScriptCommand::MAX_SECONDS, "a time out of bounds");
        // The replace handler keeps dump from throwing on invalid UTF-8.
        if (c.kind == ScriptCommand::Kind::ExpectState || c.kind == ScriptCommand::Kind::WaitForState)
            (void)c.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return 0;
}
