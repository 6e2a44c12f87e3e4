// What the automation tests read out of the collections the document hands out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/automation/OAEVENT.h"

namespace collectionstest {

// The values of an Integers collection from its first, in order; nullopt for none.
inline std::optional<std::vector<std::int32_t>> ValuesOf(IIntegers* values) {
    if (!values) return std::nullopt;
    std::vector<std::int32_t> out;
    std::int32_t count = -1;
    EXPECT_EQ(values->get_Count(&count), S_OK);
    EXPECT_EQ(values->First(), S_OK);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        values->Next(&value);
        out.push_back(value);
    }
    return out;
}

}  // namespace collectionstest
