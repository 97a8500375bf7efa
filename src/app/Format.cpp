/*
 * Turns numbers and JSON values into short text and compares JSON values with a tolerance. Write
 * walks a value recursively and appends to one string, leaving floats to FormatFloat or
 * FormatDouble. Near walks two values side by side and stops at the first difference.
 */
#include "app/Format.h"

#include <charconv>
#include <cmath>

namespace app {

std::string FormatFloat(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the end pointer it returns sets the length.
    return std::string(buf, r.ptr);
}

std::string FormatDouble(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
void Write(const engine::json& v, std::string& out) {
    switch (v.type()) {
        case engine::json::value_t::number_float: {
            double d = v.get<double>();
            // A float widened to double prints with its float digits: 0.1f stays "0.1".
            float f = float(d);
            // A double that survives the trip through float uses the shorter float digits; one
            // such as 0.1, which does not, keeps its double digits.
            out += (double(f) == d && std::isfinite(d)) ? FormatFloat(f) : FormatDouble(d);
            break;
        }
        case engine::json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                Write(e, out);
            }
            out += ']';
            break;
        }
        case engine::json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                // Dumping the key as JSON adds quotes and escapes, and the replace handler keeps
                // invalid UTF-8 from throwing.
                out += engine::json(it.key()).dump(-1, ' ', false, engine::json::error_handler_t::replace);
                out += ':';
                Write(it.value(), out);
            }
            out += '}';
            break;
        }
        default: out += v.dump(-1, ' ', false, engine::json::error_handler_t::replace);
    }
}

bool Near(const engine::json& a, const engine::json& b, double tol) {
    // Integers and floats compare with each other, so 1 matches 1.00005.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= tol;
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!Near(a[i], b[i], tol)) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of a in b proves that the key sets are the same.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !Near(it.value(), b[it.key()], tol)) return false;
        return true;
    }
    return a == b;
}
}  // namespace

std::string CompactJson(const engine::json& value) {
    std::string out;
    Write(value, out);
    return out;
}

bool JsonNear(const engine::json& a, const engine::json& b, double tolerance) { return Near(a, b, tolerance); }

}  // namespace app
