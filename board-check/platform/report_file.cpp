// What both systems' report files share: reading how the log ends.
#include "report_file.h"

namespace report_file {

// All state stays in `tail`, so pieces fed in order may split anywhere, even between a backslash
// and the quote it escapes.
void scanTail(Tail &tail, const char *bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && !tail.other && !tail.closed; ++i) {
        const char c = bytes[i];
        if (!tail.started) {
            if (c == '{') {
                tail.started = true;
                tail.depth = 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                tail.other = true;
            }
        } else if (tail.inString) {
            if (tail.escaped) {
                tail.escaped = false;
            } else if (c == '\\') {
                tail.escaped = true;
            } else if (c == '"') {
                tail.inString = false;
            }
        } else if (c == '"') {
            tail.inString = true;
        } else if (c == '{' || c == '[') {
            // Both bracket kinds share one depth: {"a":[1]} runs 1, 2, 1, 0 and closes. Brackets
            // inside strings never get here.
            ++tail.depth;
        } else if ((c == '}' || c == ']') && --tail.depth == 0) {
            tail.closed = true;
        }
    }
}

// False for empty or blank bytes too, as no brace came.
bool halfLine(const Tail &tail) { return tail.started && !tail.closed; }

}  // namespace report_file
