#pragma once

#include <pluginterfaces/base/funknown.h>

// The interface queries a host's own objects answer and make: shared by the VST3 drivers.
namespace Vst3Queries
{
    // Answers a plug-in's query for one interface of a host object (or FUnknown). The objects live
    // inside the host, which owns them: the plug-in may count references but never ends their life.
    template <typename Interface>
    Steinberg::tresult answerQuery (Interface* self, const Steinberg::TUID iid, void** object)
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *object = self;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // The plug-in object's interface, with a reference the caller releases; null when it has none.
    template <typename Interface>
    Interface* queryFrom (Steinberg::FUnknown* object)
    {
        void* result = nullptr;
        if (object == nullptr || object->queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
            return nullptr;
        return static_cast<Interface*> (result);
    }

    template <typename Interface>
    void releaseAndClear (Interface*& object)
    {
        if (object != nullptr)
            object->release();
        object = nullptr;
    }
}
