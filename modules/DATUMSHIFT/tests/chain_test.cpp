// Chains: members in order forward and in reverse order inverse, calibration through the
// calibratable member nearest the end with both points mapped to it, and the chain's block.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/sys/file.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using datumshift_testing::Radians;

namespace {

// p·k + d forward; a calibratable one records what it was given.
class Affine : public clsCoordinateTransform {
public:
    // k must not be 0, since Inverse divides by it. calibratable decides only what CanCalibrate
    // answers; Calibrate records its call either way.
    Affine(const char* name, double k, double dx, double dy, bool calibratable = false)
        : k_(k), dx_(dx), dy_(dy), calibratable_(calibratable) {
        SetName(name);
    }
    GridPoint Forward(GridPoint p) override { return {p.x * k_ + dx_, p.y * k_ + dy_}; }
    GridPoint Inverse(GridPoint p) override { return {(p.x - dx_) / k_, (p.y - dy_) / k_}; }
    bool CanCalibrate() override { return calibratable_; }
    bool Calibrate(GridPoint source, GridPoint target) override {
        calibrated.push_back({source, target});
        return false;  // the chain answers true all the same
    }
    // One line is enough to show in the output file that the chain asked this member for its
    // block, and under which name. The \n given here arrives there as \r\n.
    bool WriteBlock(const std::string& blockName) override {
        WriteOutput("BLOCK " + blockName + "\n");
        return true;
    }
    struct Call {
        GridPoint source, target;
    };
    std::vector<Call> calibrated;

private:
    double k_, dx_, dy_;
    bool calibratable_;
};

// Makes a chain with exactly as many slots as members, so it comes back full and ready to use. The
// members must be made with new: the chain takes them over and the tests never delete them.
TransformPtr Chain(std::initializer_list<clsCoordinateTransform*> members, const char* name = "C") {
    TransformPtr chain(clsTransformFactory::Instance().Create("CHAIN", static_cast<std::int32_t>(members.size())));
    chain->SetName(name);
    for (clsCoordinateTransform* m : members) EXPECT_TRUE(static_cast<clsChain&>(*chain).AddMember(m));
    return chain;
}

void ExpectPoint(GridPoint actual, GridPoint expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace

TEST(TransformChain, MembersForwardInOrderAndInverseInReverse) {
    const GridPoint p{3, -7};
    // One member: the chain is that member.
    auto* only = new Affine("A", 2, 1, 5, true);
    // only stays usable as a plain pointer for as long as the chain lives, which lets the test
    // look at what the member recorded.
    TransformPtr one = Chain({only});
    ExpectPoint(one->Forward(p), only->Forward(p));
    ExpectPoint(one->Inverse(p), only->Inverse(p));
    EXPECT_TRUE(one->CanCalibrate());
    EXPECT_TRUE(one->Calibrate(p, {1, 1}));
    ASSERT_EQ(only->calibrated.size(), 1u);
    ExpectPoint(only->calibrated[0].source, p);
    ExpectPoint(only->calibrated[0].target, {1, 1});

    // Two members that do not commute: forward A then B, inverse B⁻¹ then A⁻¹.
    Affine a("A", 2, 1, 0), b("B", 1, 10, -4);
    // The order shows in the numbers: (3, -7) goes through A to (7, -14) and through B to (17,
    // -18), while B before A would give (27, -22).
    TransformPtr two = Chain({new Affine("A", 2, 1, 0), new Affine("B", 1, 10, -4)});
    ExpectPoint(two->Forward(p), b.Forward(a.Forward(p)));
    ExpectPoint(two->Inverse(p), a.Inverse(b.Inverse(p)));
    ExpectPoint(two->Inverse(two->Forward(p)), p);
    // A chain hands a space point back unchanged, although its Forward would take the same x and
    // y, (1, 2), to (13, 0).
    const SpacePoint s{1, 2, 3};
    SpacePoint same = two->Transform3D(s);
    EXPECT_EQ(same.x, 1);
    EXPECT_EQ(same.y, 2);
    EXPECT_EQ(same.z, 3);
    EXPECT_EQ(two->SetParameters(nullptr), 0);

    // A projection and its inverse give the point back.
    auto* tm = clsTransformFactory::Instance().Create("TransverseMercator");
    auto* itm = clsTransformFactory::Instance().Create("ITransverseMercator");
    // Each projection gets a record of its own with the same values, because a projection keeps
    // the record it is handed and one shared record would have two owners.
    tm->SetParameters(new clsTmParameterSet(400000, -100000, Radians(-2), Radians(49), 0.9996012717, "AIRY"));
    itm->SetParameters(new clsTmParameterSet(400000, -100000, Radians(-2), Radians(49), 0.9996012717, "AIRY"));
    TransformPtr there = Chain({tm, itm});
    // Latitude in x and longitude in y, in radians. The tolerance of 1e-9 used below is about 6 mm
    // on the ground.
    const GridPoint geo{Radians(52.5), Radians(-1.25)};
    ExpectPoint(there->Forward(geo), geo, 1e-9);
}

// The source is carried forward through the members before the chosen one and the target back
// through those after it. With the middle one chosen, (1, 2) becomes (2, 4) through the first
// member, and (100, 200) becomes (20, 51.5) back through the last.
TEST(TransformChain, CalibrationMapsBothPointsToTheMemberNearestTheEnd) {
    const GridPoint source{1, 2}, target{100, 200};
    struct Case {
        const char* what;
        std::vector<bool> calibratable;
        int chosen;
    };
    const Case cases[] = {
        {"only the first", {true, false, false}, 0},
        {"the middle", {false, true, false}, 1},
        {"the last of two", {true, false, true}, 2},
        {"the middle of two", {true, true, false}, 1},
    };
    for (const Case& c : cases) {
        std::vector<Affine*> m;
        for (int i = 0; i < 3; ++i) m.push_back(new Affine("M", 2.0 + i, i * 10.0, -i * 3.0, c.calibratable[i]));
        // The expected points come from these separate members, so their constants must match
        // those made in the loop above: factors 2, 3, 4 and offsets (0, 0), (10, -3), (20, -6).
        Affine reference[] = {{"M", 2, 0, 0}, {"M", 3, 10, -3}, {"M", 4, 20, -6}};
        TransformPtr chain = Chain({m[0], m[1], m[2]});
        EXPECT_TRUE(chain->CanCalibrate()) << c.what;
        EXPECT_TRUE(chain->Calibrate(source, target)) << c.what;
        GridPoint s = source, t = target;
        for (int i = 0; i < c.chosen; ++i) s = reference[i].Forward(s);
        // The target has to be undone from the end of the chain towards the chosen member; the
        // other direction gives another point as soon as two members follow it, as in the first
        // case.
        for (int i = 2; i > c.chosen; --i) t = reference[i].Inverse(t);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(c.what);
            if (i != c.chosen) {
                EXPECT_TRUE(m[i]->calibrated.empty());
                continue;
            }
            // ASSERT, because the next lines index the first call and there may be none.
            ASSERT_EQ(m[i]->calibrated.size(), 1u);
            ExpectPoint(m[i]->calibrated[0].source, s);
            ExpectPoint(m[i]->calibrated[0].target, t);
        }
    }
}

// Three chains that refuse for different reasons: no member can be calibrated, there are no
// members, or a slot is still open although the member present could be calibrated.
TEST(TransformChain, WhatCannotBeCalibratedOrUsedSaysSo) {
    auto& prompter = platform::testing::scriptedPrompter();
    TransformPtr none = Chain({new Affine("A", 1, 0, 0), new Affine("B", 1, 0, 0)}, "Grid to GPS");
    TransformPtr empty = Chain({}, "Nothing");
    // Two slots and one member: a caller's mistake, answered with the neutral value.
    TransformPtr half(clsTransformFactory::Instance().Create("CHAIN", 2));
    half->SetName("Half");
    auto* member = new Affine("A", 1, 0, 0, true);
    auto& halfChain = static_cast<clsChain&>(*half);
    EXPECT_TRUE(halfChain.AddMember(member));
    EXPECT_FALSE(halfChain.AddMember(nullptr));
    // One OK is scripted for the two calls together. Style 48 is MB_OK with MB_ICONEXCLAMATION.
    for (auto* chain : {none.get(), empty.get(), half.get()}) {
        prompter.expect(platform::ui::IDOK);
        EXPECT_FALSE(chain->CanCalibrate());
        EXPECT_FALSE(chain->Calibrate({1, 1}, {2, 2}));
        EXPECT_EQ(prompter.boxes().back().text, "The Transform, " + chain->GetName() + ", cannot be calibrated.");
        EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
        EXPECT_EQ(prompter.boxes().back().style(), 48u);
    }
    EXPECT_TRUE(member->calibrated.empty());
    // The member alone would leave (5, 5) where it is, so (0, 0) shows that a chain with an open
    // slot does not run the members it has.
    ExpectPoint(half->Forward({5, 5}), {0, 0});
    ExpectPoint(half->Inverse({5, 5}), {0, 0});
    Affine extra("X", 1, 0, 0);
    auto* full = new Affine("B", 1, 0, 0);
    EXPECT_TRUE(halfChain.AddMember(full));
    EXPECT_FALSE(halfChain.AddMember(&extra));  // full: not taken
    // The refused null used up no slot, or the second member would not have fitted. Once full, the
    // same chain converts again.
    EXPECT_EQ(halfChain.GetFillCount(), 2);
    EXPECT_EQ(halfChain.GetMemberCount(), 2);
    ExpectPoint(half->Forward({5, 5}), {5, 5});
}

TEST(TransformChain, TheBlockFollowsTheFittedMembersIntoTheOutputFile) {
    TransformPtr chain = Chain({new Affine("Shift", 1, 0, 0, true), new Affine("Plain", 1, 0, 0)}, "Grid to GPS");
    ASSERT_EQ(GetOutputFile(), nullptr);
    EXPECT_TRUE(chain->WriteBlock("Grid to GPS"));  // outside a save: nothing to write to

    const auto path = (platform::testing::testHome() / "saved.cfg").string();
    {
        platform::sys::File file;
        // The inner scope closes the file before it is read back.
        ASSERT_TRUE(file.Open(path, platform::sys::File::modeCreate | platform::sys::File::modeWrite));
        SetOutputFile(&file);
        EXPECT_TRUE(chain->WriteBlock("Grid to GPS"));
        // The output file is shared by the whole process, so it is cleared before the File it
        // points to goes away. The check in between is an EXPECT, since a failing ASSERT would
        // leave the test with the pointer still set.
        SetOutputFile(nullptr);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Only the member that can be calibrated writes a block of its own, ahead of the chain's; the
    // other appears just by name. The lines keep the order of the members.
    EXPECT_EQ(text.str(),
              "BLOCK Shift\r\n"
              "BEGIN Grid to GPS TRANSFORM CHAIN\r\n"
              "    TRANSFORM = \"Shift\"\r\n"
              "    TRANSFORM = \"Plain\"\r\n"
              "END\r\n\r\n");

    // A file that refuses the write ends the block with false.
    platform::sys::File readOnly;
    ASSERT_TRUE(readOnly.Open(path, platform::sys::File::modeRead));
    SetOutputFile(&readOnly);
    EXPECT_FALSE(chain->WriteBlock("Grid to GPS"));
    SetOutputFile(nullptr);
}
