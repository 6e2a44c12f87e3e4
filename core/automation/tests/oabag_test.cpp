#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/automation/OABAG.h"
#include "core/storage/TVXFILE.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/sys/memfile.h"

namespace {

using platform::com::BStr;
using platform::com::Ptr;
using platform::com::Variant;

TEST(MapPropertyBag, KeepsNamesInTheirFirstOrderAndReplacesInPlace) {
    MapPropertyBag* bag = nullptr;
    Ptr<IMapPropertyBag> face = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
    ASSERT_TRUE(face);
    ASSERT_NE(bag, nullptr);
    Variant first = Variant::from_utf8("first");
    Variant number(std::int32_t{7});
    Variant second = Variant::from_utf8("second");
    EXPECT_EQ(face->Write(BStr(u"A").get(), &first), S_OK);
    EXPECT_EQ(face->Write(BStr(u"B").get(), &number), S_OK);
    // The old string is freed as the new value takes its place (the sanitizers watch).
    EXPECT_EQ(face->Write(BStr(u"A").get(), &second), S_OK);
    EXPECT_EQ(bag->GetCount(), 2);

    std::string name;
    const VARIANT* value = nullptr;
    bag->StartIteration();
    ASSERT_TRUE(bag->NextValue(&name, &value));
    EXPECT_EQ(name, "A");
    EXPECT_EQ(platform::com::bstr_to_utf8(value->bstrVal), "second");
    ASSERT_TRUE(bag->NextValue(&name, &value));
    EXPECT_EQ(name, "B");
    EXPECT_EQ(value->lVal, 7);
    EXPECT_FALSE(bag->NextValue(&name, &value));
    bag->StartIteration();
    EXPECT_TRUE(bag->NextValue(&name, &value));

    // SetValue takes the value over and leaves the caller's empty.
    Variant taken = Variant::from_utf8("taken");
    EXPECT_TRUE(bag->SetValue("B", &taken));
    EXPECT_EQ(taken.vt, VT_EMPTY);
    Variant read;
    EXPECT_EQ(face->Read(BStr(u"B").get(), &read), S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(read.bstrVal), "taken");
    EXPECT_EQ(face->Read(BStr(u"b").get(), &read), E_INVALIDARG);  // names match exactly
    EXPECT_EQ(read.vt, VT_EMPTY);

    // A name a content file cannot count is refused.
    const std::string longName(TVX_STRING_MAX + 1, 'n');
    EXPECT_EQ(face->Write(BStr::from_utf8(longName).get(), &number), E_INVALIDARG);
    EXPECT_FALSE(bag->SetValue(longName, &number));
    EXPECT_EQ(bag->GetCount(), 2);
}

TEST(MapStream, MovesBytesToAndFromTheContentFileAndFailsWithoutOne) {
    platform::sys::MemoryFile memory;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&memory);
        Ptr<IMapStream> stream = Ptr<IMapStream>::adopt(NewMapStream(file.get()));
        EXPECT_EQ(stream->Write("abcdef", 6), S_OK);
        EXPECT_EQ(stream->Write("", 0), S_OK);
        EXPECT_EQ(stream->Write("x", -1), E_FAIL);
    }
    ASSERT_EQ(memory.data.size(), TVX_HEADER_SIZE + 6);
    platform::sys::MemoryFile written;
    written.data = memory.data;
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&written);
    ASSERT_TRUE(file);
    MapStream* object = nullptr;
    Ptr<IMapStream> stream = Ptr<IMapStream>::adopt(NewMapStream(file.get(), &object));
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 4), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(stream->Read(buffer, 4), E_FAIL);  // only two were left

    object->SetFile(nullptr);
    EXPECT_EQ(stream->Write("a", 1), E_FAIL);
    EXPECT_EQ(stream->Read(buffer, 1), E_FAIL);
    Ptr<IMapStream> none = Ptr<IMapStream>::adopt(NewMapStream(nullptr));
    EXPECT_EQ(none->Write("a", 1), E_FAIL);
    EXPECT_EQ(none->Read(buffer, 1), E_FAIL);
}

}  // namespace
