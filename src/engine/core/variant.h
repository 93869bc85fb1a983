#pragma once
// The engine's value type, shaped after the platform's variants: what a data field, a
// report variable or an expression yields. Conversions and operators live in
// engine/script (variant_ops.h); this header is only the data.

#include <cstdint>
#include <string>
#include <variant>

namespace pt::engine {

// Days since 1899-12-30, fraction = time of day (the platform's TDateTime).
// `timeOfDay` marks a time with no date (Time, [Time]): it shows as a time even at
// midnight, where the number alone (0) would read as the date 30/12/1899. The mark is
// how a value shows, not what it is, so equal days are equal values.
struct DateTime {
    double days = 0;
    bool timeOfDay = false;
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.days == b.days; }
};

// Fixed point with four decimals (the platform's Currency), stored as value * 10000.
inline constexpr std::int64_t kCurrencyScale = 10000;
struct Currency {
    std::int64_t scaled = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};

struct Null {
    friend bool operator==(const Null&, const Null&) = default;
};

// Raw bytes of a blob field (pictures in a data field, for example).
struct Blob {
    std::string bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

using VariantData = std::variant<Null, bool, std::int64_t, double, Currency, std::string, DateTime, Blob>;

class Variant {
public:
    enum class Type { Null, Boolean, Integer, Float, Currency, String, DateTime, Blob };

    Variant() = default;
    Variant(Null) {}
    Variant(bool v) : data_(v) {}
    Variant(int v) : data_(std::int64_t(v)) {}
    Variant(std::int64_t v) : data_(v) {}
    Variant(double v) : data_(v) {}
    Variant(engine::Currency v) : data_(v) {}
    Variant(std::string v) : data_(std::move(v)) {}
    Variant(const char* v) : data_(std::string(v)) {}
    Variant(engine::DateTime v) : data_(v) {}
    Variant(engine::Blob v) : data_(std::move(v)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    template <class T>
    bool is() const
    {
        return std::holds_alternative<T>(data_);
    }
    template <class T>
    const T& get() const
    {
        return std::get<T>(data_);
    }
    const VariantData& data() const { return data_; }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    VariantData data_;
};

}  // namespace pt::engine
