-- The club's practice log on a PostgreSQL server: every table's runs, for every laptop of the
-- club. A club administrator runs this file once, in the database made for the club:
--
--     psql -v ON_ERROR_STOP=1 -d club -f /usr/share/orvex-companion/club-log.sql
--
-- The program never creates or alters anything here; it checks club_log_schema's version and
-- refuses a newer one.
--
-- The server only ever adds rows. A run arrives as a row of the same cells as a row of the
-- exported CSV file, and every later edit of its note, team or deletion arrives as another row
-- of the same run: each laptop merges them by run id, the later edit winning, as it merges
-- files. A laptop reads what it has not read by the row's number (seq), which the server gives
-- in the order rows become visible, whatever the laptops' clocks say.
BEGIN;

CREATE TABLE club_log_schema (version integer NOT NULL);
INSERT INTO club_log_schema VALUES (1);

CREATE SEQUENCE club_runs_seq;

CREATE TABLE club_runs (
    seq bigint PRIMARY KEY,
    received_at timestamptz NOT NULL,
    run_id text NOT NULL,
    scored_at text NOT NULL,
    total text NOT NULL,
    note text NOT NULL,
    match_count_started_at text NOT NULL,
    match_reached_zero text NOT NULL,
    chair_in_base text NOT NULL,
    chair_under_table text NOT NULL,
    dog_in_base text NOT NULL,
    pins_down text NOT NULL,
    pins_down_used text NOT NULL,
    beam_index text NOT NULL,
    weight_between_marks text NOT NULL,
    weight_higher_than_marks text NOT NULL,
    burners_black text NOT NULL,
    flags_up text NOT NULL,
    flags_up_used text NOT NULL,
    green_bottle_in_base text NOT NULL,
    tilted_platform_only text NOT NULL,
    balanced_platform_only text NOT NULL,
    blue_squares text NOT NULL,
    blue_squares_used text NOT NULL,
    orange_squares text NOT NULL,
    orange_squares_used text NOT NULL,
    plants_base_on_white text NOT NULL,
    pointers_parallel text NOT NULL,
    loops_in_base text NOT NULL,
    loops_in_base_used text NOT NULL,
    left_ball_count text NOT NULL,
    right_ball_count text NOT NULL,
    centre_ball_colour text NOT NULL,
    left_side_colour text NOT NULL,
    points_chair text NOT NULL,
    points_dog text NOT NULL,
    points_pins text NOT NULL,
    points_beam text NOT NULL,
    points_weight text NOT NULL,
    points_burners text NOT NULL,
    points_flags text NOT NULL,
    points_bottle text NOT NULL,
    points_platform text NOT NULL,
    points_blue_squares text NOT NULL,
    points_orange_squares text NOT NULL,
    points_plant text NOT NULL,
    points_pointers text NOT NULL,
    points_loops text NOT NULL,
    points_rack_balls text NOT NULL,
    points_centre_ball text NOT NULL,
    note_edited_at text NOT NULL,
    deleted text NOT NULL,
    deleted_changed_at text NOT NULL,
    team text NOT NULL,
    team_edited_at text NOT NULL,
    table_name text NOT NULL
);
CREATE INDEX club_runs_by_run ON club_runs (run_id);

-- Rows are numbered one writer at a time, under a lock held until the writer commits, so that a
-- laptop that has read up to a number never later finds a smaller one; the server's clock
-- stamps when each row arrived.
CREATE FUNCTION club_runs_stamp() RETURNS trigger
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(1330795084);
    NEW.seq := nextval('club_runs_seq');
    NEW.received_at := clock_timestamp();
    RETURN NEW;
END $$;
CREATE TRIGGER club_runs_stamp BEFORE INSERT ON club_runs
    FOR EACH ROW EXECUTE FUNCTION club_runs_stamp();

-- Laptops that listen on club_log are woken when rows arrive (at the commit).
CREATE FUNCTION club_runs_announce() RETURNS trigger
    LANGUAGE plpgsql SET search_path = pg_catalog, public AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM added) THEN
        PERFORM pg_notify('club_log', '');
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER club_runs_announce AFTER INSERT ON club_runs
    REFERENCING NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION club_runs_announce();

-- The laptops' role: read and add, nothing else (no update, delete, drop or alter). Each laptop
-- (or the whole club) logs in as a role of its own made a member of it, for example:
--     CREATE ROLE table1 LOGIN IN ROLE club_member;  \password table1
DO $$
BEGIN
    CREATE ROLE club_member NOLOGIN;
EXCEPTION WHEN duplicate_object THEN
    NULL;
END $$;
REVOKE ALL ON club_log_schema, club_runs, club_runs_seq FROM PUBLIC;
GRANT SELECT ON club_log_schema TO club_member;
GRANT SELECT, INSERT ON club_runs TO club_member;
REVOKE ALL ON FUNCTION club_runs_stamp(), club_runs_announce() FROM PUBLIC;

COMMIT;
