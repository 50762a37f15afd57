# The tests of code in the core libraries: they link no widgets, so a widget
# include in the code they test (or in themselves) fails to build, and the
# layer check refuses one. Every core library has its rules tested here.
set(ZEDOZADA_CORE_TESTS_platform test_db test_jet_sql test_paths test_serial
    test_settings test_sql_scan test_world)
set(ZEDOZADA_CORE_TESTS_store test_item_rows test_map_names test_numbers test_session test_trace)
set(ZEDOZADA_CORE_TESTS_frame test_messages test_random_views test_refresh test_view_registry)
set(ZEDOZADA_CORE_TESTS_startup test_collection_table test_preferences)
set(ZEDOZADA_CORE_TESTS_tagmap test_rules test_layout)
set(ZEDOZADA_CORE_TESTS_table test_search_condition test_layout_rules)
set(ZEDOZADA_CORE_TESTS_calendar test_rules test_reminders)
set(ZEDOZADA_CORE_TESTS_storm test_rules test_random_item_rules)
set(ZEDOZADA_CORE_TESTS_notes test_note_rules test_navigation_rules)
set(ZEDOZADA_CORE_TESTS_exchange test_csv test_sync_items)
set(ZEDOZADA_CORE_TESTS_viewer test_picture_rules)
set(ZEDOZADA_CORE_TESTS_library test_rules)
