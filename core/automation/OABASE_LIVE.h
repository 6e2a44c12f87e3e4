// The weak link from an automation object to the engine object it stands for. The engine
// object owns a liveness token; each automation object over it holds a clsWeakLink, which
// answers null once the engine object is gone, so a client that keeps the automation object
// gets the failure of a missing engine object instead of a dangling pointer.
//
// Kept light (no COM headers) so that engine headers can carry the token. Everything runs on
// the one UI thread: counts are plain integers, and a member's check is one load and a test.
#pragma once

#include <cstdint>
#include <utility>

class clsLiveness {
public:
    // What the token and its links share: freed when the last of them lets go.
    struct State {
        std::uint32_t holders;
        bool alive;
    };

    clsLiveness() = default;
    ~clsLiveness() { Clear(); }
    // A copy of an engine object is another object: its token starts afresh.
    clsLiveness(const clsLiveness&) noexcept {}
    clsLiveness& operator=(const clsLiveness&) noexcept { return *this; }

    // Ends every link now. An engine object's destructor calls it first, so automation calls
    // made while it is taken apart already find it missing; links made later are dead too.
    void Clear() noexcept {
        m_bCleared = true;
        if (!m_pState) return;
        m_pState->alive = false;
        Drop(std::exchange(m_pState, nullptr));
    }
    bool IsCleared() const { return m_bCleared; }

    // The state for a new link, one hold taken for it (the token keeps its own).
    State* Share() {
        if (m_bCleared) return new State{1, false};
        if (!m_pState) m_pState = new State{1, true};
        ++m_pState->holders;
        return m_pState;
    }
    static void Drop(State* state) noexcept {
        if (state && --state->holders == 0) delete state;
    }

private:
    State* m_pState = nullptr;
    bool m_bCleared = false;
};

// A link to a T that exposes its token as `clsLiveness& GetLiveness()`.
template <class T>
class clsWeakLink {
public:
    clsWeakLink() = default;
    explicit clsWeakLink(T* object) { Reset(object); }
    ~clsWeakLink() { clsLiveness::Drop(m_pState); }
    clsWeakLink(const clsWeakLink& other) : m_pObject(other.m_pObject), m_pState(other.m_pState) {
        if (m_pState) ++m_pState->holders;
    }
    clsWeakLink(clsWeakLink&& other) noexcept
        : m_pObject(std::exchange(other.m_pObject, nullptr)), m_pState(std::exchange(other.m_pState, nullptr)) {}
    clsWeakLink& operator=(clsWeakLink other) noexcept {
        std::swap(m_pObject, other.m_pObject);
        std::swap(m_pState, other.m_pState);
        return *this;
    }

    // Links to the object (null unlinks).
    void Reset(T* object = nullptr) {
        clsLiveness::State* state = object ? object->GetLiveness().Share() : nullptr;
        clsLiveness::Drop(std::exchange(m_pState, state));
        m_pObject = object;
    }
    // The object while it lives; null when it is gone or none was given.
    T* Get() const noexcept { return m_pState && m_pState->alive ? m_pObject : nullptr; }
    explicit operator bool() const noexcept { return Get() != nullptr; }

private:
    T* m_pObject = nullptr;
    clsLiveness::State* m_pState = nullptr;
};
