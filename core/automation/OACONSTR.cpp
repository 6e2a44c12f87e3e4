/*
 * Lets an automation client drive a core constrainer that the client's object owns, and describes
 * that object for calls by name and for the type library. NewMapConstrainer makes the object and
 * attaches the constrainer, tied to the document that is current at that moment. Members reach the
 * constrainer through On, which refuses with the Invalid object failure when there is none or when
 * that document has ended. After such an end the constrainer stays allocated but withdrawn, until
 * the last release destroys it with the object.
 */
#include "core/automation/OACONSTR.h"

#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFEATURES.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/CONSTRNR.h"
#include "core/objects/DIM.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/DPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaconstr {
namespace {

// Exact comparison with the marker, so any other number counts as a measurement, 0.0 included: a
// bearing of 0.0 is given, one of 1e308 is not.
bool Given(double measurement) { return measurement != UNASSIGNED_DOUBLE; }

class clsMapConstrainer final
    : public clsAutomationObject<clsMapConstrainer, IMapConstrainer, IID_IMapConstrainer, CLSID_MapConstrainer> {
public:
    static const com::MemberTable& member_table();

    // The constrainer's dimensions are the current document's: its end withdraws them.
    void Attach(clsConstrainer* constrainer) {
        m_Core.reset(constrainer);
        // With no current document nothing is watched, and the constrainer then stays usable until
        // the object goes. A null constrainer drops the watch too, which keeps Ended from running
        // without a core.
        m_Document.Reset(constrainer ? GetCurrentDoc() : nullptr);
    }

    HRESULT get_ConstraintCount(std::int32_t* pVal) override {
        return On(pVal, [&](clsConstrainer& core) {
            *pVal = core.ConstraintCount();
            return S_OK;
        });
    }
    HRESULT get_GetConstraints(IIntegers** pVal) override {
        return On(pVal, [&](clsConstrainer& core) {
            // The collection reads the live list, so it holds this object (and the list) alive.
            *pVal = NewHeldIntegers(core.GetConstraints(), static_cast<IMapConstrainer*>(this));
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT ApplicableConstraint(std::int32_t ConstraintType, VARIANT_BOOL* pVal) override {
        return On(pVal, [&](clsConstrainer& core) {
            *pVal = ToVariantBool(core.ApplicableConstraint(ConstraintType));
            return S_OK;
        });
    }
    HRESULT get_GetDependents(IMapFeatures** pVal) override {
        return On(pVal, [&](clsConstrainer& core) {
            // The feature list is linked: once the constrainer is gone the collection fails.
            *pVal = NewMapFeatures(core.GetDependents(), false, MAPFEATURES_READ_ONLY);
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT ReUpdate() override {
        return On([](clsConstrainer& core) {
            core.ReUpdate();
            return S_OK;
        });
    }
    HRESULT SetTarget(std::int32_t AID, std::int32_t FID) override {
        return On([&](clsConstrainer& core) {
            // Looked up in the document current at the call; with none, or with an unknown key,
            // the target is cleared and the answer is still S_OK. TryFindFeature takes FID before
            // AID, the reverse of this member.
            const clsCoreDoc* doc = GetCurrentDoc();
            clsDrawnObject* found = doc ? doc->TryFindFeature(FID, AID, nullptr) : nullptr;
            // Only a dimension can be constrained; anything else leaves no target.
            core.SetTarget(found && found->IsKindOf(CLASSID_DIMENSION) ? static_cast<clsDimension*>(found) : nullptr);
            return S_OK;
        });
    }
    HRESULT Bilateration(double TargetLength, double OtherLength, double TargetBearing, double OtherBearing,
                         std::int16_t CycleSolutions, std::int16_t* pVal) override {
        return On(pVal, [&](clsConstrainer& core) {
            const bool targetLength = Given(TargetLength), targetBearing = Given(TargetBearing);
            const bool otherLength = Given(OtherLength), otherBearing = Given(OtherBearing);
            // Kept unsigned until the end; the cast to a signed short leaves the 16 bits alone, so
            // a client sees 65535 as -1.
            std::uint16_t answer = BILATERATION_NOT_APPLICABLE;
            // On two bools != is an exclusive or: each dimension needs one measurement, neither
            // both nor none. A target length of 12.5 with an other bearing of 1.2, and 1e308 for
            // the rest, passes and ends in Bilateration3.
            if (targetLength != targetBearing && otherLength != otherBearing) {
                // Plain multiplication is enough, as the branches below scale only lengths that
                // Given accepted, never the marker.
                const double factor = GetUnitFactor();
                const std::uint8_t cycle = CycleSolutions != 0 ? 1 : 0;
                if (targetLength && otherLength)
                    answer = core.Bilateration1(TargetLength * factor, OtherLength * factor, cycle);
                else if (targetBearing && otherBearing)
                    answer = core.Bilateration2(RadiansToBinaryAngle(TargetBearing),
                                                RadiansToBinaryAngle(OtherBearing), cycle);
                else if (targetLength)
                    answer = core.Bilateration3(TargetLength * factor, RadiansToBinaryAngle(OtherBearing), cycle);
                else
                    answer = core.Bilateration4(RadiansToBinaryAngle(TargetBearing), OtherLength * factor, cycle);
            }
            *pVal = static_cast<std::int16_t>(answer);
            return S_OK;
        });
    }

private:
    // The document's end: the constrainer lets go of its target and dependents while they
    // live. It stays, empty, for the constraint list a kept Integers reads.
    struct DocumentTie final : clsWatchedLink<clsCoreDoc> {
        explicit DocumentTie(clsMapConstrainer& owner) : constrainer(owner) {}
        void Ended() override {
            // m_Core is set whenever this runs, since Attach watches a document only along with a
            // constrainer. Core() is bypassed, and the target goes before the flag is raised.
            constrainer.m_Core->SetTarget(nullptr);
            constrainer.m_bWithdrawn = true;
        }
        clsMapConstrainer& constrainer;
    };

    clsConstrainer* Core() const { return m_bWithdrawn ? nullptr : m_Core.get(); }
    template <class F>
    HRESULT On(F&& body) {
        clsMemberFrame frame;
        clsConstrainer* core = Core();
        if (!core) return InvalidObject();
        return body(*core);
    }
    // The object is checked before the pointer, so a withdrawn object answers Invalid object even
    // when out is null. Bodies may write through out unchecked.
    template <class T, class F>
    HRESULT On(T* out, F&& body) {
        clsMemberFrame frame;
        clsConstrainer* core = Core();
        if (!core) return InvalidObject();
        if (!out) return E_POINTER;
        return body(*core);
    }

    std::unique_ptr<clsConstrainer> m_Core;
    bool m_bWithdrawn = false;
    // Declared after m_Core and so destroyed before it: the watch is off the document's list by
    // the time the constrainer is freed, and Ended cannot meet a freed one.
    DocumentTie m_Document{*this};
};

using oainvoke::params::kRetBool;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetDispatch;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using D = clsMapConstrainer;
using namespace oainvoke::kinds;

constexpr com::ParamDesc kApplicable[] = {{"ConstraintType", com::VT_I4},
                                          {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kSetTarget[] = {{"AID", com::VT_I4}, {"FID", com::VT_I4}};
constexpr com::ParamDesc kBilateration[] = {
    {"TargetLength", com::VT_R8},  {"OtherLength", com::VT_R8},    {"TargetBearing", com::VT_R8},
    {"OtherBearing", com::VT_R8},  {"CycleSolutions", com::VT_I2}, {"pVal", com::VT_I2, com::PARAM_RETVAL}};

// In Calls the first kind is the answer's and the rest are the arguments' in order; Does has
// arguments only and Gives an answer only.
constexpr com::Member kMembers[] = {
    {"ConstraintCount", AUTO, GET, kRetLong, &Gives<&D::get_ConstraintCount, com::VT_I4>},
    {"GetConstraints", AUTO, GET, kRetDispatch, &Gives<&D::get_GetConstraints, com::VT_DISPATCH>},
    {"ApplicableConstraint", AUTO, FUNC, kApplicable,
     &Calls<&D::ApplicableConstraint, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"GetDependents", AUTO, GET, kRetDispatch, &Gives<&D::get_GetDependents, com::VT_DISPATCH>},
    {"ReUpdate", AUTO, FUNC, {}, &Does<&D::ReUpdate>},
    {"SetTarget", AUTO, FUNC, kSetTarget, &Does<&D::SetTarget, com::VT_I4, com::VT_I4>},
    {"Bilateration", AUTO, FUNC, kBilateration,
     &Calls<&D::Bilateration, std::int16_t, com::VT_I2, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
            com::VT_I2>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapConstrainerDesc{"IMapConstrainer", IID_IMapConstrainer, com::InterfaceKind::Dual,
                                              kFuncs};
const com::ImplDesc kMapConstrainerFaces[] = {{&kIMapConstrainerDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: features hand these out.
const com::CoClassDesc kMapConstrainerClassDesc{"MapConstrainer", CLSID_MapConstrainer, false, kMapConstrainerFaces};

const clsOrbelCoreEntry kIMapConstrainerEntry(kIMapConstrainerDesc, &clsMapConstrainer::member_table);
const clsOrbelCoreEntry kMapConstrainerClassEntry(kMapConstrainerClassDesc);

// Defined down here because it needs kMembers and the description, which in turn name the class.
// The table is built once, on the first call.
const com::MemberTable& clsMapConstrainer::member_table() {
    static const com::MemberTable table(kMembers, &kIMapConstrainerDesc);
    return table;
}

}  // namespace
}  // namespace oaconstr

// The constrainer is handed over in the last step, after the object has answered its face, so a
// failure before that leaves it untouched.
IMapConstrainer* NewMapConstrainer(clsConstrainer* constrainer) {
    return NewAutomationObject<oaconstr::clsMapConstrainer>(
        [constrainer](oaconstr::clsMapConstrainer& object) { object.Attach(constrainer); });
}
