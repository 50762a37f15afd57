# The tests of code in the core libraries: they link no widgets, so a widget
# include in the code they test (or in themselves) fails to build.
set(ZEDOZADA_CORE_TESTS_platform test_db test_jet_sql test_paths test_serial
    test_settings test_sql_scan test_world)
set(ZEDOZADA_CORE_TESTS_store test_item_rows test_map_names test_numbers
    test_random_views test_refresh test_session test_trace test_view_registry)
set(ZEDOZADA_CORE_TESTS_startup test_collection_table test_preferences)
