// What the library's units share among themselves: its boxes and the unit paths they name,
// the projections' common frame (an owned record, the partner run for Inverse) and the reader
// of a projection section's number keys.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TRANSFORM.h"
#include "modules/structread/STRUCTREAD.h"
#include "platform/com/late.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"

namespace datumshift::detail {

// Every box of the library: no owner, its own caption, an exclamation and OK.
inline void Message(const std::string& text) {
    platform::ui::messageBox(text, "DATUMSHIFT", platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}

// The out-of-memory box names the unit by its path in the repository, never the machine's.
inline void OutOfMemory(const char* unitPath) {
    Message(std::string("Out of memory when construction a transform object - ") + unitPath);
}

// A copy of the record, or none (with the unit's box) when memory runs out.
template <class Set>
std::unique_ptr<Set> CopyRecord(const Set& set, const char* unitPath) {
    try {
        return std::make_unique<Set>(set);
    } catch (const std::bad_alloc&) {
        OutOfMemory(unitPath);
        return nullptr;
    }
}

// Inverse through the partner type: made by the factory, given a copy of the record, its
// Forward applied, destroyed. (0, 0) without a record, a copy or a partner.
template <class Set>
GridPoint ThroughPartner(const char* partnerType, const Set* set, const char* unitPath, GridPoint p) {
    if (!set) return {};
    std::unique_ptr<Set> copy = CopyRecord(*set, unitPath);
    if (!copy) return {};
    TransformPtr partner(clsTransformFactory::Instance().Create(partnerType));
    if (!partner) return {};
    partner->SetParameters(copy.release());
    return partner->Forward(p);
}

// A projection that owns its record: SetParameters takes any record over (one of another
// kind is deleted and leaves none; the record already held is kept), Inverse runs the
// partner. Adopted() lets a class derive what it needs once a record is set.
template <class Set>
class clsRecordProjection : public clsCoordinateTransform {
public:
    int SetParameters(clsTransformParameters* parameters) override {
        auto* set = dynamic_cast<Set*>(parameters);
        if (parameters && !set) delete parameters;
        if (set != m_pParameters.get()) m_pParameters.reset(set);
        Adopted();
        return 0;
    }
    GridPoint Inverse(GridPoint p) override { return ThroughPartner(m_partnerType, m_pParameters.get(), m_unit, p); }
    const Set* GetParameters() const { return m_pParameters.get(); }

protected:
    clsRecordProjection(const char* partnerType, const char* unitPath) : m_partnerType(partnerType), m_unit(unitPath) {}
    // The record copied (a box and none when memory runs out), not the name.
    clsRecordProjection(const clsRecordProjection& other)
        : clsCoordinateTransform(), m_partnerType(other.m_partnerType), m_unit(other.m_unit) {
        if (other.m_pParameters) m_pParameters = CopyRecord(*other.m_pParameters, m_unit);
    }
    clsRecordProjection& operator=(const clsRecordProjection&) = delete;

    virtual void Adopted() {}
    // The record with its ellipsoid, or none when there is nothing to work with.
    const Set* Usable() const { return m_pParameters && m_pParameters->GetEllipsoid() ? m_pParameters.get() : nullptr; }

    std::unique_ptr<Set> m_pParameters;

private:
    const char* m_partnerType;
    const char* m_unit;
};

// How a projection section reader treats what it meets.
struct SectionRules {
    const char* prefix;       // "GK Reader": its three exception boxes; none: only the out-of-memory box
    const char* unitPath;     // named by the out-of-memory box when there is no prefix
    bool everyItem;           // every item of a line is a key (else item 0 only)
    bool textIsOleError;      // a value that is not a number raises E_FAIL (else: no record, silently)
    bool refuseZero;          // a value of exactly 0.0 gives no record
    bool otherLinesEnd;       // a line of another kind (a nested section) gives no record
    bool everyKeyRequired;    // a section that lacks a key gives no record
};

template <class Set>
using SectionKey = std::pair<const char*, double Set::*>;

// Reads the number keys of the section the reader stands on into the new record given: the
// record, or none. A failed read is the end of the data.
template <class Set>
std::unique_ptr<Set> ReadSection(structread::IStructuredFileReader& reader, std::initializer_list<SectionKey<Set>> keys,
                                 const SectionRules& rules, std::unique_ptr<Set> (*make)()) {
    try {
        std::unique_ptr<Set> set = make();
        std::uint32_t seen = 0;
        reader.EnterSection();
        for (;;) {
            std::int32_t type = structread::etNone;
            if (FAILED(reader.MoveNext(&type))) type = structread::etEOF;
            if (type == structread::etEndSection) break;
            if (type == structread::etEOF) return nullptr;  // the section never ended
            if (type != structread::etKeyValArray) {
                if (rules.otherLinesEnd) return nullptr;
                continue;
            }
            std::int32_t count = 1;
            if (rules.everyItem) reader.Count(&count);
            for (std::int32_t i = 0; i < count; ++i) {
                clsNamedValue item;
                if (FAILED(reader.GetElement(i, &item))) {
                    if (rules.everyItem) continue;
                    return nullptr;
                }
                const char* key = item.GetName() ? item.GetName() : "";
                double Set::*field = nullptr;
                std::uint32_t bit = 1;
                for (const SectionKey<Set>& k : keys) {
                    if (platform::sys::equalsNoCase(key, k.first)) {
                        field = k.second;
                        break;
                    }
                    bit <<= 1;
                }
                // Readers that refuse a zero look at the value before the key.
                if (!field && !rules.refuseZero) return nullptr;
                clsVariant value(item);
                bool number = value.ToDouble();
                if (!number && rules.textIsOleError)
                    throw platform::com::ComError(E_FAIL, "DATUMSHIFT", std::string("Not a number: ") + key);
                if (!number) return nullptr;
                if (rules.refuseZero && value.Value.Double == 0.0) return nullptr;
                if (!field) return nullptr;
                (*set).*field = value.Value.Double;
                seen |= bit;
            }
        }
        reader.LeaveSection();
        if (rules.everyKeyRequired && seen != (1u << keys.size()) - 1) return nullptr;
        return set;
    } catch (const std::bad_alloc&) {
        if (rules.prefix)
            Message(std::string(rules.prefix) + " - Out of memory exception");
        else
            OutOfMemory(rules.unitPath);
    } catch (const platform::com::ComError&) {
        if (rules.prefix) Message(std::string(rules.prefix) + " - Ole exception");
    } catch (...) {
        if (rules.prefix) Message(std::string(rules.prefix) + " - Unspecified exception");
    }
    return nullptr;
}

}  // namespace datumshift::detail
