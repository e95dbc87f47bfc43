#pragma once
// The element layout of settings and configuration files: which element holds which value, in
// which order, and in which text form. SaveConfiguration and LoadConfiguration both walk these
// tables, so the two directions cannot drift apart.

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "settings/configuration.h"

namespace trv {

// A value of record R held in a member of one of the widths a file knows.
template <typename R>
using FieldMember = std::variant<std::int32_t R::*, std::uint16_t R::*, std::int16_t R::*,
                                 float R::*, std::string R::*>;

template <typename R>
struct SFileField {
    const char* element;
    FieldMember<R> member;
};

std::span<const SFileField<CConfigurationData>> ScalarFields();
std::span<const SFileField<CChanelData>> ChannelFields();
std::span<const SFileField<CCurrentChannelData>> CurrentInputFields();

}  // namespace trv
