// The weak link from an automation object to the engine object it stands for. The engine
// object owns a liveness token; each automation object over it holds a clsWeakLink, which
// answers null once the engine object is gone, so a client that keeps the automation object
// gets the failure of a missing engine object instead of a dangling pointer.
//
// An automation object that keeps engine objects of its own on the engine object's behalf
// (a collection's features of a document) watches the token instead (clsWatchedLink): it is
// told when the engine object goes, while that object is still whole, and lets go of them.
//
// Kept light (no COM headers) so that engine headers can carry the token. Everything runs on
// the one UI thread: counts are plain integers, and a member's check is one load and a test.
#pragma once

#include <cstdint>
#include <utility>

class clsLivenessWatch;

class clsLiveness {
public:
    // What the token and its links share: freed when the last of them lets go.
    struct State {
        std::uint32_t holders;
        bool alive;
        clsLivenessWatch* watches = nullptr;  // told when the token is cleared, newest first
    };

    clsLiveness() = default;
    ~clsLiveness() { Clear(); }
    // A copy of an engine object is another object: its token starts afresh.
    clsLiveness(const clsLiveness&) noexcept {}
    clsLiveness& operator=(const clsLiveness&) noexcept { return *this; }

    // Ends every link now and tells every watch. An engine object's destructor calls it
    // first, so automation calls made while it is taken apart already find it missing, and
    // watches let go while it is whole; links made later are dead too.
    void Clear() noexcept;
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

// The base of a watched link: one holder told once, when the token it watches is cleared.
// Not copied: the token keeps the watch's address.
class clsLivenessWatch {
public:
    clsLivenessWatch(const clsLivenessWatch&) = delete;
    clsLivenessWatch& operator=(const clsLivenessWatch&) = delete;

protected:
    clsLivenessWatch() = default;
    ~clsLivenessWatch() { Unwatch(); }

    // Watches the token from now (null: none). A token cleared already is not watched: what
    // it stood for is going or gone, so nothing is kept on its behalf.
    void Watch(clsLiveness* token) {
        Unwatch();
        if (!token || token->IsCleared()) return;
        m_pState = token->Share();
        m_pNext = m_pState->watches;
        if (m_pNext) m_pNext->m_pPrev = this;
        m_pState->watches = this;
    }
    void Unwatch() noexcept {
        if (!m_pState) return;
        if (m_pPrev) m_pPrev->m_pNext = m_pNext;
        else if (m_pState->watches == this) m_pState->watches = m_pNext;
        if (m_pNext) m_pNext->m_pPrev = m_pPrev;
        m_pPrev = m_pNext = nullptr;
        clsLiveness::Drop(std::exchange(m_pState, nullptr));
    }
    bool IsWatching() const noexcept { return m_pState && m_pState->alive; }
    // The watched object is going. The watch has ended already; the object is still whole.
    virtual void Ended() = 0;

private:
    friend class clsLiveness;

    clsLiveness::State* m_pState = nullptr;
    clsLivenessWatch* m_pPrev = nullptr;
    clsLivenessWatch* m_pNext = nullptr;
};

// Each watch leaves the list before it is told, so one that lets go of other watches (or of
// itself) leaves the rest in order.
inline void clsLiveness::Clear() noexcept {
    m_bCleared = true;
    if (!m_pState) return;
    m_pState->alive = false;
    while (clsLivenessWatch* watch = m_pState->watches) {
        watch->Unwatch();
        watch->Ended();
    }
    Drop(std::exchange(m_pState, nullptr));
}

// A weak link to a T (as clsWeakLink) whose holder hears when the object goes: Ended runs
// inside the object's Clear, while the object is still whole. The holder derives its own
// watch and gives Ended.
template <class T>
class clsWatchedLink : public clsLivenessWatch {
public:
    // Watches the object (null unlinks).
    void Reset(T* object = nullptr) {
        Watch(object ? &object->GetLiveness() : nullptr);
        m_pObject = IsWatching() ? object : nullptr;
    }
    // The object while it lives and is watched; null once it went or none was given.
    T* Get() const noexcept { return IsWatching() ? m_pObject : nullptr; }

protected:
    ~clsWatchedLink() = default;

private:
    T* m_pObject = nullptr;
};
