# Which stock or menu a function serves: a header of its own, below the stock and the
# image options that both speak of it.
add_library(ombrel_jobcontext INTERFACE)
target_include_directories(ombrel_jobcontext INTERFACE ${PROJECT_SOURCE_DIR})
