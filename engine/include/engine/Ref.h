// Intrusive reference counting. create() hands a new object to the autorelease
// pool, which drops that reference at the end of the frame; a parent node
// retains what it holds. retain()/release() pair up like new/delete.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _refCount; }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

private:
    unsigned _refCount = 1;
};

// Objects autoreleased during a frame lose that reference when the pool is drained.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Wraps a static create(): constructs, runs init(args...), autoreleases.
template <typename T, typename... Args> T* makeAutoreleased(Args&&... args) {
    T* p = new T();
    if (p->init(static_cast<Args&&>(args)...)) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

// The same with a named initialiser: makeAutoreleasedWith<T>([](T* t) { return t->initWith...(); }).
template <typename T, typename F> T* makeAutoreleasedWith(F&& initialise) {
    T* p = new T();
    if (initialise(p)) {
        p->autorelease();
        return p;
    }
    p->release();
    return nullptr;
}

} // namespace engine
