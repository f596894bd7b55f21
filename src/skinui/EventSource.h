// A list of handlers other code can attach to a control event (such as its size event).
// Handlers run in the order they were added; one that returns false stops the rest.
#pragma once
#include <functional>
#include <utility>
#include <vector>

class CEventSource {
public:
    using Handler = std::function<bool(void*)>;

    // Returns an id for Remove.
    int operator+=(Handler handler) {
        handlers_.push_back({nextId_, std::move(handler)});
        return nextId_++;
    }
    void Remove(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
        }
    }
    bool IsEmpty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

    bool operator()(void* param) {
        // Handlers may add or remove handlers while they run.
        auto running = handlers_;
        for (auto& entry : running) {
            if (!entry.second(param)) return false;
        }
        return true;
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

// Binds a member function bool T::F(void*) as a handler.
template <typename T>
CEventSource::Handler MakeDelegate(T* object, bool (T::*method)(void*)) {
    return [object, method](void* param) { return (object->*method)(param); };
}
