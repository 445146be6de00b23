# What one word boundary costs inside the keyboard hook.
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET klv_pipeline AND TARGET klv_fake_bridge AND TARGET klv_word_lists)
    add_executable(word_boundary_bench ${CMAKE_CURRENT_LIST_DIR}/word_boundary_bench.cpp
        ${PROJECT_SOURCE_DIR}/tests/pipeline/pipeline_state.cpp)
    target_include_directories(word_boundary_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(word_boundary_bench PRIVATE klv_pipeline klv_fake_bridge klv_word_lists
        benchmark::benchmark_main)
    klv_warnings(word_boundary_bench)
endif()
