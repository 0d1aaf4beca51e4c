# The address book folds the case of names through ICU.
target_link_libraries(ombrel_system PRIVATE ICU::uc)
