// The toolbar manager: a small control a form places next to its toolbars to keep a named
// list of them. A listed bar knows its manager and leaves the list by itself when it ends
// or is given another manager; the manager clears the link of every bar it still lists
// when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/enumvariant.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/usercontrol.h"
#include "platform/vb/collection.h"

namespace panelkit {

class ObToolbar;
class ObToolbarManagerFace;

class ObToolbarManager : public platform::forms::UserControl {
public:
    ObToolbarManager(platform::forms::Form& form, std::string name, platform::forms::Control* container);
    ~ObToolbarManager() override;
    std::string typeName() const override { return "ObToolbarManager"; }
    std::unique_ptr<platform::forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<ObToolbarManager>(index);
    }

    // Lists the bar (under barName when not empty) and makes this its manager by late
    // binding. Never fails: an error becomes a message box naming the step reached.
    void Add(platform::com::IDispatch* NewToolbar, const std::string& barName = {});
    void Add(ObToolbar& NewToolbar, const std::string& barName = {});
    // By position from 1 or by name (any case); an absent one raises the collection's error.
    ObToolbar& item(const VARIANT& vntIndexKey) const;
    platform::com::Ptr<platform::com::IDispatch> ItemAsObject(const VARIANT& vntIndexKey) const;
    std::int32_t Count() const { return bars_->Count(); }
    // The bar is not told and keeps its manager link.
    void Remove(const VARIANT& vntIndexKey);
    platform::com::Ptr<platform::com::IEnumVARIANT> NewEnum() const;
    // An empty collection under the Command; a Command registered before is ignored.
    void RegisterGlobalButton(const std::string& Command);
    const platform::vb::Collection& globalButtons() const { return *globalButtons_; }

    // A bar leaving: its first place in the list goes.
    void UnderNewManagement(platform::com::IDispatch* OldToolbar);

    // The manager's late-bound face (one while anyone holds it; it goes dead with the manager).
    platform::com::Ptr<platform::com::IDispatch> dispatch();
    platform::forms::PictureBox& picture();

protected:
    void sizeChanged() override;

private:
    friend class ObToolbarManagerFace;
    void parts();

    platform::forms::Form& form_;
    std::unique_ptr<platform::vb::Collection> bars_;
    std::unique_ptr<platform::vb::Collection> globalButtons_;
    platform::forms::PictureBox* picture_ = nullptr;
    ObToolbarManagerFace* face_ = nullptr;
    bool resizing_ = false;
};

}  // namespace panelkit
