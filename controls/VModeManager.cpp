/*
 * Keeps the single instance in a file-local pointer that instance() fills lazily and that
 * destroyInstance or the destructor clears.
 */
#include "VModeManager.h"

namespace {
VModeManager *s_pInstance = nullptr;
}

VModeManager *VModeManager::instance()
{
    if (!s_pInstance)
        s_pInstance = new VModeManager;
    return s_pInstance;
}

VModeManager *VModeManager::existingInstance()
{
    return s_pInstance;
}

void VModeManager::destroyInstance()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

VModeManager::~VModeManager()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}
