#pragma once

#include <fmt/format.h>

#include <concepts>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace tamo::engine {
class Object;
}

namespace tamo::detail {

// The text of any message the logger is handed; nullopt stands for a missing message
// (a null pointer or an empty optional), which writes nothing.
template <class T>
std::optional<std::string> MessageText(const T& message) {
  if constexpr (std::is_null_pointer_v<T>) {
    return std::nullopt;
  } else if constexpr (std::is_convertible_v<const T&, const char*> && !std::is_array_v<T>) {
    const char* text = message;
    if (!text) return std::nullopt;
    return std::string(text);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(message));
  } else if constexpr (requires {
                         message.has_value();
                         *message;
                       }) {
    if (!message.has_value()) return std::nullopt;
    return MessageText(*message);
  } else if constexpr (std::is_pointer_v<T>) {
    if (!message) return std::nullopt;
    return MessageText(*message);
  } else if constexpr (std::is_base_of_v<std::exception, T>) {
    return std::string(message.what());
  } else if constexpr (requires {
                         { message.ToString() } -> std::convertible_to<std::string>;
                       }) {
    return std::string(message.ToString());
  } else if constexpr (requires {
                         { message.Name() } -> std::convertible_to<std::string>;
                       }) {
    return std::string(message.Name());
  } else if constexpr (std::is_arithmetic_v<T>) {
    return fmt::to_string(message);
  } else if constexpr (std::is_enum_v<T>) {
    return fmt::to_string(static_cast<std::underlying_type_t<T>>(message));
  } else {
    static_assert(
        requires(std::ostream & out) { out << message; }, "the logger cannot turn this message into text");
    std::ostringstream out;
    out << message;
    return out.str();
  }
}

// MessageText that never throws: a message whose own conversion fails is logged as that
// failure, so a logging call can never end the program.
template <class T>
std::optional<std::string> SafeMessageText(const T& message) noexcept {
  try {
    return MessageText(message);
  } catch (const std::exception& error) {
    return std::string("(message could not be turned into text: ") + error.what() + ")";
  } catch (...) {
    return std::string("(message could not be turned into text)");
  }
}

// The formatted text, or, when the format does not fit its arguments (a missing argument,
// a bad specifier), the format itself followed by the problem.
std::string FormatText(fmt::string_view format, fmt::format_args args) noexcept;

// Characters, not bytes: a UTF-8 sequence counts once, so cutting never splits one.
size_t CharacterCount(std::string_view text);
std::string CutToCharacters(std::string_view text, size_t maxCharacters);

// The call stack of the caller of the logger (the logger's own frames left out), one
// numbered frame a line with file and line where the binary has them.
std::string CallerStack();

// How the log shows an object a line is linked to: the scene object's name.
std::string ContextName(const engine::Object* context);

// "type: what", as the runtime writes escaped exceptions.
std::string ExceptionText(const std::exception& error);

// Whether a debugger is tracing this process (Linux: TracerPid in /proc/self/status).
bool DebuggerAttached();

}  // namespace tamo::detail
