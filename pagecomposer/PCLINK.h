// The weak link from an automation wrapper to the object it stands for. The object owns a
// token; a wrapper holds a link made from it, which answers null once the object is gone,
// so a client that keeps the wrapper gets a failure instead of a dangling pointer.
// Everything runs on the control's one thread.
#pragma once

#include <memory>

namespace platform::com {
class ModuleState;
}

namespace pagecomposer {

// The module whose live objects the automation objects count (none when the core library
// is used without the module, as the tests do). Set by the module when it loads.
void SetModuleState(platform::com::ModuleState* module);

// Held by every automation object of the library while it lives.
class clsModuleHold {
public:
    clsModuleHold();
    ~clsModuleHold();
    clsModuleHold(const clsModuleHold&) = delete;
    clsModuleHold& operator=(const clsModuleHold&) = delete;

private:
    platform::com::ModuleState* m_pModule;
};

class clsLiveToken {
public:
    clsLiveToken() = default;
    // A copy of an object is another object: its token starts afresh.
    clsLiveToken(const clsLiveToken&) : m_pState(std::make_shared<char>()) {}
    clsLiveToken& operator=(const clsLiveToken&) { return *this; }

    std::weak_ptr<char> Share() const { return m_pState; }
    // Ends every link now (an owner's destructor calls it first).
    void Clear() { m_pState.reset(); }

private:
    std::shared_ptr<char> m_pState = std::make_shared<char>();
};

template <class T>
class clsWeakLink {
public:
    clsWeakLink() = default;
    explicit clsWeakLink(T* object) { Reset(object); }
    void Reset(T* object) {
        m_pObject = object;
        m_State = object ? object->GetLiveToken().Share() : std::weak_ptr<char>();
    }
    // The object, or null once it is gone.
    T* Get() const { return m_State.expired() ? nullptr : m_pObject; }

private:
    T* m_pObject = nullptr;
    std::weak_ptr<char> m_State;
};

}  // namespace pagecomposer
