// The phrasebook library's class and interface identifiers (its COM face is PHRASEBOOK.cpp).
#pragma once

#include <memory>

#include "phrasebook/export.h"
#include "platform/com/com.h"
#include "platform/com/object.h"

namespace phrasebook {

inline constexpr platform::com::CLSID CLSID_TypeConversion{
    0xA46721CC, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};
inline constexpr platform::com::IID IID__TypeConversion{
    0xA46721CB, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};
inline constexpr platform::com::CLSID CLSID_Translator{
    0xA46721CA, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};
inline constexpr platform::com::IID IID__Translator{
    0xA46721C9, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};
inline constexpr platform::com::GUID LIBID_phrasebook{
    0xA46721C0, 0x9537, 0xFCB3, {0xCB, 0xAD, 0x83, 0x38, 0x61, 0xEE, 0x84, 0x0E}};

class Translator;

// A Translator object that stands for a translator the caller keeps (its members act on that
// one); none for none.
PHRASEBOOK_API platform::com::Ptr<platform::com::IDispatch> TranslatorFace(std::shared_ptr<Translator> translator);

}  // namespace phrasebook
