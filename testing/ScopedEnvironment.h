// Environment settings for one test: each variable set or cleared through it gets its old value back
// when it goes, also when the test fails half way.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace orbtest {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Sets name to value; a null value removes the variable.
    void Set(const std::string& name, const char* value) {
        Remember(name);
        if (value != nullptr)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    void Clear(const std::string& name) { Set(name, nullptr); }

private:
    void Remember(const std::string& name) {
        if (saved_.count(name) != 0)
            return;
        const char* old = std::getenv(name.c_str());
        saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace orbtest
