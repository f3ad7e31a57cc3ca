// The tests' one way to see log messages: while a log_capture lives, every
// message up to its level is recorded, in order.
#pragma once
#include "base/report.h"
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct logged {
    int level;
    std::string text;
    bool operator==(const logged&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const logged& m) { return os << m.level << ": " << m.text; }

class log_capture {
public:
    explicit log_capture(int max_level = 6) {
        messages().clear();
        log_set_capture(record, max_level);
    }
    ~log_capture() { log_set_capture(nullptr, 0); }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // Everything recorded since the start or the last take or clear.
    static std::vector<logged>& messages() {
        static std::vector<logged> recorded;
        return recorded;
    }
    static std::vector<logged> take() { return std::exchange(messages(), {}); }
    static void clear() { messages().clear(); }
    static bool empty() { return messages().empty(); }
    static std::size_t size() { return messages().size(); }
    const logged& operator[](std::size_t i) const { return messages()[i]; }
    static const logged& back() { return messages().back(); }
    // Messages whose text contains fragment, at exactly level (any level for 0).
    static int count(int level, const std::string& fragment) {
        int n = 0;
        for (const logged& m : messages())
            if ((level == 0 || m.level == level) && m.text.find(fragment) != std::string::npos) ++n;
        return n;
    }
    static bool contains(const std::string& fragment) { return count(0, fragment) > 0; }

private:
    static void record(int level, const char* text) { messages().push_back({level, text}); }
};
