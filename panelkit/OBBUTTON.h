// The public face of a toolbar entry: the nine everyday properties. On its own it stores
// nothing; Button answers it with its own properties.
#pragma once

#include <cstdint>
#include <string>

namespace panelkit {

class ObButton {
public:
    virtual ~ObButton() = default;
    virtual std::string Caption() const { return {}; }
    virtual void Caption(const std::string&) {}
    virtual std::string Command() const { return {}; }
    virtual void Command(const std::string&) {}
    virtual bool Enabled() const { return false; }
    virtual void Enabled(bool) {}
    virtual std::string Image() const { return {}; }
    virtual void Image(const std::string&) {}
    virtual std::string SizingText() const { return {}; }
    virtual void SizingText(const std::string&) {}
    virtual std::string ToolTipText() const { return {}; }
    virtual void ToolTipText(const std::string&) {}
    virtual bool Value() const { return false; }
    virtual void Value(bool) {}
    virtual bool Visible() const { return false; }
    virtual void Visible(bool) {}
    virtual std::int32_t TextColor() const { return 0; }
    virtual void TextColor(std::int32_t) {}
};

}  // namespace panelkit
